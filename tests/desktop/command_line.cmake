cmake_minimum_required(VERSION 3.25)
# The game's command line, run with no display at all: each case is
# arguments | exit status | standard output | standard error ("" = nothing),
# outputs as regular expressions over the whole text.
set(help_out "^Usage: veskgame \\[options\\]\n.*  -h, --help +Show this help and exit\\.\n  -v, --version +Show the version and exit\\.\n  --seed <N> +.*  --record <FILE> +.*  --replay <FILE> +.*  --speed <X> +Replay at X times real time \\(default 1\\)\\.\n  --any-version +Replay a recording even when .*\n$")
set(cases
    "--version|0|^VeskGame 0\\.9\n$|"
    "-v|0|^VeskGame 0\\.9\n$|"
    "--help|0|${help_out}|"
    "-h|0|${help_out}|"
    "-platform,offscreen,--version|0|^VeskGame 0\\.9\n$|"
    "-style=fusion,-v|0|^VeskGame 0\\.9\n$|"
    "--bogus|2||^veskgame: Unknown option 'bogus'\\.\nTry 'veskgame --help' for more information\\.\n$"
    "-x|2||^veskgame: Unknown option 'x'\\.\nTry 'veskgame --help' for more information\\.\n$"
    "--version=1|2||^veskgame: Unexpected value after '--version'\\.\nTry 'veskgame --help' for more information\\.\n$"
    "level3|2||^veskgame: unexpected argument 'level3'\\.\nTry 'veskgame --help' for more information\\.\n$")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 arguments)
  list(GET fields 1 want_status)
  list(GET fields 2 want_out)
  list(GET fields 3 want_err)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                          ${GAME} ${arguments}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  set(problem "")
  if(NOT status STREQUAL want_status)
    string(APPEND problem " status ${status}, not ${want_status};")
  endif()
  if(want_out STREQUAL "" AND NOT out STREQUAL "" OR NOT want_out STREQUAL "" AND NOT out MATCHES "${want_out}")
    string(APPEND problem " standard output:\n${out};")
  endif()
  if(want_err STREQUAL "" AND NOT err STREQUAL "" OR NOT want_err STREQUAL "" AND NOT err MATCHES "${want_err}")
    string(APPEND problem " standard error:\n${err};")
  endif()
  if(problem)
    message(SEND_ERROR "veskgame ${arguments}:${problem}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} cases failed")
endif()
