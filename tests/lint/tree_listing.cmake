# varnel_tree_files(OUT ROOT GIT PATTERN...): the files of the tree under
# ROOT that match the patterns, relative to it: those git tracks and those it
# would add (not ignored), as they are in the work tree, so that a new file
# is read before it is added, and no build folder is. Included by the lint
# scripts beside it.
function(varnel_tree_files out root git)
  execute_process(COMMAND ${git} ls-files --cached --others --exclude-standard -- ${ARGN}
    WORKING_DIRECTORY ${root} OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lint: git cannot list the files of ${root}, which lint reads")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  set(files)
  foreach(file IN LISTS listed)
    # A file deleted but not yet from git's index.
    if(file AND EXISTS "${root}/${file}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
