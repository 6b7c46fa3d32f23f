# Wine's settings from scripts/wine.env, put into the environment, as
# scripts/wine-settings.sh does for the scripts. Given SETTINGS (the file)
# and BUILD (the build folder); CTest reads it before any test (and before the
# test discovery) through the file that tests/CMakeLists.txt writes, so every
# program a test starts has them. -DPRINT=ON prints the environment after.
file(STRINGS "${SETTINGS}" varnel_wine_lines)
foreach(line IN LISTS varnel_wine_lines)
  if(line MATCHES "^([A-Z_][A-Z0-9_]*)(\\?)?=(.*)$")
    set(name "${CMAKE_MATCH_1}")
    set(keep "${CMAKE_MATCH_2}")
    string(REPLACE "\${build}" "${BUILD}" value "${CMAKE_MATCH_3}")
    if(NOT keep STREQUAL "?" OR NOT DEFINED ENV{${name}})
      set(ENV{${name}} "${value}")
    endif()
  endif()
endforeach()
if(PRINT)
  execute_process(COMMAND env)
endif()
