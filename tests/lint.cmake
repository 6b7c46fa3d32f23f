# Static checks as tests, so that `make test` fails on a new finding. They run
# on the host, not under Wine, each a share of scripts/lint.sh: clang-tidy on
# one file's translation units per test, cppcheck, clang-format and pyflakes
# one test each, side by side with the other tests instead of one long test
# after them. The files come from this build folder's compile database, which
# CMake writes after this file is read, so the tests are made when CTest
# starts (scripts/lint.py tests), as GoogleTest's discovery makes its own.
# Visual Studio builds write no compile database and have no bash, so they go
# without. A lint test skipped (77) lacks a tool that scripts/setup.sh installs.
if(CMAKE_HOST_UNIX AND NOT CMAKE_GENERATOR MATCHES "Visual Studio")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lint_tests.cmake
    "execute_process(COMMAND \"${Python3_EXECUTABLE}\" -B \"${PROJECT_SOURCE_DIR}/scripts/lint.py\" tests\n"
    "  \"${PROJECT_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" \"${CMAKE_CURRENT_BINARY_DIR}/lint_tests_made.cmake\"\n"
    "  RESULT_VARIABLE lint_result)\n"
    "if(lint_result EQUAL 0)\n"
    "  include(\"${CMAKE_CURRENT_BINARY_DIR}/lint_tests_made.cmake\")\n"
    "else()\n"
    "  add_test(lint_tests_made \"${CMAKE_COMMAND}\" -E false)\n"
    "  message(WARNING \"scripts/lint.py could not make the lint tests\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/lint_tests.cmake)
endif()
