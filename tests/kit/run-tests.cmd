@echo off
rem Runs the test kit: every test program that tests\programs.txt names, each
rem test in a process of its own, as CTest runs them in the build. Needs
rem nothing but cmd and find, which every Windows since 7 has; find is the
rem system's own, as a folder on PATH may hold another (Git's or Cygwin's). What each test
rem printed, and GoogleTest's XML report of it, go to the folder "results"
rem beside this file; a run first empties it. Prints a line for each test that
rem failed or skipped, closes with the counts, and exits with 0 only if no
rem test failed.
rem Run it from a normal user's cmd, not an elevated one, with the desktop
rem unlocked and left alone while it runs: the end-to-end tests type into
rem windows of their own.
setlocal EnableExtensions DisableDelayedExpansion
rem pushd, not cd: from a network share it maps a drive letter.
pushd "%~dp0"
set "find=%SystemRoot%\System32\find.exe"
set "results=%~dp0results"
rem A test still running after this many seconds is ended and counts as a
rem failure, as CTest ends one in the build; a caller may set another limit.
if not defined VARNEL_TEST_TIME_LIMIT set "VARNEL_TEST_TIME_LIMIT=300"
if exist "%results%\" rd /s /q "%results%"
md "%results%"
if not exist "%results%\" goto :no_results
set /a passed=0, failed=0, skipped=0, disabled=0
rem Each line: the program's path in the kit, then the filter CTest runs it with.
for /f "usebackq tokens=1,2" %%P in ("tests\programs.txt") do call :program "%%P" "%%Q"
echo.
set /a notrun=skipped+disabled
if %notrun% gtr 0 echo %skipped% skipped, each for the reason shown; %disabled% disabled
echo %passed% passed, %failed% failed
popd
if %failed% gtr 0 exit /b 1
exit /b 0

:no_results
echo cannot make the folder "%results%"
popd
exit /b 2

rem One program: lists its tests and runs each by itself. A program that
rem cannot list them counts as one failure.
:program
set "exe=%~1"
set "filter=%~2"
set "name=%~n1"
set "suite="
md "%results%\%name%"
rem GoogleTest reads its arguments in the ANSI code page, which may lack a
rem letter of the kit's folder: it is given the short form of its report's
rem folder, which has none such where the volume keeps short names.
for %%F in ("%results%\%name%") do set "reports=%%~sF"
echo %name%
"%exe%" --gtest_list_tests "--gtest_filter=%filter%" >"%results%\%name%\list.txt" 2>&1
if %errorlevel% neq 0 goto :unlisted
rem GoogleTest names a suite at the start of a line, ending in a dot, and each
rem of its tests on an indented line of its own; either may be followed by a
rem comment (a parameter's value) after blanks. A filter prints a note first.
for /f "usebackq tokens=1" %%L in ("%results%\%name%\list.txt") do call :listed "%%L"
goto :eof

:unlisted
echo FAILED   %name%: could not list its tests, see results\%name%\list.txt
set /a failed+=1
goto :eof

:listed
set "word=%~1"
if "%word:~-1%"=="." set "suite=%word%"& goto :eof
if not defined suite goto :eof
if "%suite:~0,9%"=="DISABLED_" set /a disabled+=1& goto :eof
if "%word:~0,9%"=="DISABLED_" set /a disabled+=1& goto :eof
call :run "%suite%%word%"
goto :eof

rem One test. It passed if the program ended with 0 and its report holds the
rem test, skipped if the report says so; anything else is a failure.
:run
set "test=%~1"
set "file=%test:/=-%"
set "out=%results%\%name%\%file%"
rem A crash ends it with a negative code, which "if errorlevel 1" would miss.
"%exe%" "--gtest_filter=%test%" "--gtest_output=xml:%reports%\%file%.xml" >"%out%.txt" 2>&1
if %errorlevel% neq 0 goto :failed
if not exist "%out%.xml" goto :failed
"%find%" "<testcase " <"%out%.xml" >nul
if errorlevel 1 goto :failed
"%find%" "<skipped " <"%out%.xml" >nul
if not errorlevel 1 goto :skipped
set /a passed+=1
goto :eof

:failed
echo FAILED   %test%, see results\%name%\%file%.txt
set /a failed+=1
goto :eof

rem The reason is the message of GTEST_SKIP, which the report keeps after the
rem place it was given at; its last line is shown, up to a closing bracket.
rem The command's first character is not a quote, which cmd /c would strip
rem together with the last.
:skipped
set /a skipped+=1
for /f "usebackq tokens=1 delims=]" %%M in (`%find% "]]></skipped>" ^<"%out%.xml"`) do echo skipped  %test%: %%M& goto :eof
echo skipped  %test%
goto :eof
