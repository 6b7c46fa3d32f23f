# Static checks as a test, so that `make test` fails on a new finding.
# scripts/lint.sh reads this build folder's compile database; it runs on the
# host, not under Wine. Visual Studio builds write no compile database and
# have no bash, so they go without.
if(CMAKE_HOST_UNIX AND NOT CMAKE_GENERATOR MATCHES "Visual Studio")
  add_test(NAME lint COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/lint.sh ${CMAKE_BINARY_DIR})
  # 77: clang-tidy or cppcheck is not installed (scripts/setup.sh installs them).
  # A machine with two cores needs about a minute and a half.
  # It is the longest test and runs beside the others on every core: the high
  # cost starts it first, also on a first run, before CTest has timed it.
  set_tests_properties(lint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS lint COST 1000)
endif()
