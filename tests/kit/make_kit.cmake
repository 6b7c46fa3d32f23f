# Lays the kit out in STAGE/NAME and packs it into ZIP, given BUILD (the
# build folder), CONTENTS (the file list kit/CMakeLists.txt generates) and
# RUNNER (run-tests.cmd). cmd reads its scripts with CR LF line ends: a
# jump to a label can miss in one with bare LFs.
include(${CONTENTS})
set(kit ${STAGE}/${NAME})
file(REMOVE_RECURSE ${STAGE})
foreach(path IN LISTS kit_files)
  get_filename_component(dir ${kit}/${path} DIRECTORY)
  file(COPY ${BUILD}/${path} DESTINATION ${dir})
endforeach()
string(REPLACE "/" "\\" programs "${kit_programs}")
string(REPLACE "\n" "\r\n" programs "${programs}")
file(WRITE ${kit}/tests/programs.txt "${programs}")
file(READ ${RUNNER} runner)
string(REPLACE "\r\n" "\n" runner "${runner}")
string(REPLACE "\n" "\r\n" runner "${runner}")
file(WRITE ${kit}/run-tests.cmd "${runner}")
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${NAME}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
