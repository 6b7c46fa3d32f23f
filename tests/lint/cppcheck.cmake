cmake_minimum_required(VERSION 3.25)
# The lint test lint_cppcheck: cppcheck on the .cpp files of our targets,
# each group of files with its targets' definitions and include folders, as
# tests/lint/CMakeLists.txt wrote them into GROUPS, one file for each target.
# Targets alike are read as one group. A header read in several groups
# reports its findings in each: they are printed once.
# A .cpp file of the tree that no target builds (tests/checked/ outside the
# checked build, a file not yet added to one) is read too, with the
# definitions that all targets share and every folder of ours that holds a
# header.
#   cmake -DCPPCHECK=cppcheck -DGIT=git -DROOT=TREE -DGROUPS=FOLDER -DCACHE=FOLDER -P cppcheck.cmake
# The groups: each a list of options, and the files read with them.
set(keys)
macro(varnel_group options files)
  string(MD5 key "${options}")
  if(NOT key IN_LIST keys)
    list(APPEND keys ${key})
    set(options_${key} "${options}")
  endif()
  list(APPEND files_${key} ${files})
endmacro()

file(GLOB written ${GROUPS}/*.txt)
set(built)
set(common)
set(first TRUE)
foreach(path IN LISTS written)
  # Definitions, "--", include folders, "--", files: a line each.
  file(STRINGS ${path} lines)
  list(FIND lines "--" end)
  list(SUBLIST lines 0 ${end} definitions)
  math(EXPR at "${end} + 1")
  list(SUBLIST lines ${at} -1 lines)
  list(FIND lines "--" end)
  list(SUBLIST lines 0 ${end} folders)
  math(EXPR at "${end} + 1")
  list(SUBLIST lines ${at} -1 files)
  set(options)
  foreach(definition IN LISTS definitions)
    # A build type whose flags define nothing leaves an empty line; those
    # from the flags and the options carry their -D.
    string(REGEX REPLACE "^-D" "" definition "${definition}")
    if(NOT definition STREQUAL "")
      list(APPEND options "-D${definition}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES options)
  if(first)
    set(common ${options})
    set(first FALSE)
  else()
    set(shared)
    foreach(option IN LISTS common)
      if(option IN_LIST options)
        list(APPEND shared ${option})
      endif()
    endforeach()
    set(common ${shared})
  endif()
  # Our own folders only: cppcheck's library files describe the others' APIs.
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX ROOT "${folder}" NORMALIZE ours)
    if(ours)
      list(APPEND options "-I${folder}")
    endif()
  endforeach()
  varnel_group("${options}" "${files}")
  list(APPEND built ${files})
endforeach()
if(NOT keys)
  message(FATAL_ERROR "lint: no cppcheck groups in ${GROUPS}; configure again")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tree_listing.cmake)
varnel_tree_files(listed ${ROOT} ${GIT} *.cpp *.h)
set(unbuilt)
set(header_folders)
foreach(file IN LISTS listed)
  if(file MATCHES "\\.h$")
    cmake_path(GET file PARENT_PATH folder)
    cmake_path(APPEND ROOT "${folder}" OUTPUT_VARIABLE folder)
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    list(APPEND header_folders "-I${folder}")
  elseif(NOT "${ROOT}/${file}" IN_LIST built)
    list(APPEND unbuilt "${ROOT}/${file}")
  endif()
endforeach()
if(unbuilt)
  list(REMOVE_DUPLICATES header_folders)
  list(SORT header_folders)
  list(SORT common)
  varnel_group("${common};${header_folders}" "${unbuilt}")
  list(JOIN unbuilt " " named)
  message("lint: in no target, so read by cppcheck only: ${named}")
endif()

# Style is on as well (unread variables, redundant assignments, conditions
# always true, shadowing), less three opinions that are not faults:
# useStlAlgorithm proposes <algorithm> for plain loops; constParameter and
# constVariable want const added, and read HWND and the other handle
# typedefs as pointers to data, proposing types the Win32 API does not take.
# Its cache keeps a second run quick; one cache for each group, since a run
# records its file list there.
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
set(failed FALSE)
set(found)
foreach(key IN LISTS keys)
  file(MAKE_DIRECTORY ${CACHE}/${key})
  execute_process(COMMAND ${CPPCHECK} --quiet -j ${jobs} --cppcheck-build-dir=${CACHE}/${key}
      --std=c++20 --language=c++ --platform=win32W --library=windows --library=googletest
      --enable=warning,performance,portability,style --inline-suppr --error-exitcode=1
      --suppress=missingIncludeSystem --suppress=useStlAlgorithm --suppress=constParameter --suppress=constVariable
      "--template={file}:{line}:{column}: {severity}: {message} [{id}]"
      ${options_${key}} ${files_${key}}
    RESULT_VARIABLE status ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    set(failed TRUE)
  endif()
  string(REPLACE "\n" ";" said "${said}")
  list(APPEND found ${said})
endforeach()
list(REMOVE_DUPLICATES found)
list(FILTER found EXCLUDE REGEX "^$")
list(JOIN found "\n" found)
list(LENGTH keys count)
if(found)
  message("${found}")
endif()
if(failed)
  message(FATAL_ERROR "lint: cppcheck found the above")
endif()
message("lint: cppcheck clean, in ${count} groups")
