cmake_minimum_required(VERSION 3.25)
# vesk-snapshot's command line: each case is arguments | exit status |
# standard output | standard error, outputs as regular expressions over the
# whole text ("" = nothing); @WORK@ is a scratch folder.
#
#   cmake -DSNAPSHOT=vesk-snapshot -DWORK=scratch/ -P snapshot_command_line.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/runtime)
# Qt wants a private runtime folder, or it says so on stderr.
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${WORK}/bad.vsim "wait 1\nfoo\n")
file(WRITE ${WORK}/good.vsim "# vesk-sim --seed 4\nclick BeginnerLabel\n")
set(cases
    "--help|0|^usage: vesk-snapshot .--seed N. SCRIPT OUT\\.png\n.+|"
    "-h|0|^usage: vesk-snapshot .+|"
    "|2||^usage: vesk-snapshot .--seed N. SCRIPT OUT\\.png\n$"
    "--seed,x,@WORK@/good.vsim,@WORK@/out.png|2||^vesk-snapshot: --seed takes an integer\n$"
    "@WORK@/missing.vsim,@WORK@/out.png|2||^vesk-snapshot: cannot read @WORK@/missing\\.vsim: No such file or directory\n$"
    "@WORK@/bad.vsim,@WORK@/out.png|2||^vesk-snapshot: line 2: unknown command foo\n$"
    "@WORK@/good.vsim,@WORK@/out.png|0||")
# Brackets stay out of the patterns: inside a list they would hide the separators.
string(REPLACE "@WORK@" "${WORK}" cases "${cases}")
include(${CMAKE_CURRENT_LIST_DIR}/../CommandCases.cmake)
check_command_cases(NAME vesk-snapshot PROGRAM ${SNAPSHOT} ENV QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${WORK}/runtime
                    CASES ${cases} FAILURES failures)
if(NOT EXISTS ${WORK}/out.png)
  message(SEND_ERROR "vesk-snapshot drew no picture")
  math(EXPR failures "${failures} + 1")
endif()
if(failures)
  message(FATAL_ERROR "${failures} cases failed")
endif()
