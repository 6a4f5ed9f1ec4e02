cmake_minimum_required(VERSION 3.25)
# The game's command line, run with no display at all: each case is
# arguments | exit status | standard output | standard error ("" = nothing),
# outputs as regular expressions over the whole text.
set(help_out "^Usage: veskgame \\[options\\]\n.*  -h, --help +Show this help and exit\\.\n  -v, --version +Show the version and exit\\.\n  --seed <N> +.*  --record <FILE> +.*  --replay <FILE> +.*  --speed <X> +Replay at X times real time \\(default 1\\)\\.\n  --passwords +List the passwords the game has told you, and exit\\.\n  --scores +Print the high scores, and exit\\.\n  --any-version +Replay a recording even when .*\n$")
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
    "level3|2||^veskgame: unexpected argument 'level3'\\.\nTry 'veskgame --help' for more information\\.\n$"
    # A player who has played nothing yet (the folders below do not exist).
    "--passwords|0||"
    "--scores|0|^No scores yet\\.\n$|")
include(${CMAKE_CURRENT_LIST_DIR}/../CommandCases.cmake)
check_command_cases(NAME veskgame PROGRAM ${GAME} ENV --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                    XDG_CONFIG_HOME=${WORK}/no-config XDG_DATA_HOME=${WORK}/no-data CASES ${cases} FAILURES failures)
if(failures)
  message(FATAL_ERROR "${failures} cases failed")
endif()
