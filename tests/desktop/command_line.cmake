cmake_minimum_required(VERSION 3.25)
# The game's command line, run with no display at all: each case is
# arguments | exit status | standard output | standard error ("" = nothing),
# outputs as regular expressions over the whole text.
set(help_out "^Usage: veskgame \\[options\\]\n.*  -h, --help +Show this help and exit\\.\n  -v, --version +Show the version and exit\\.\n  --seed <N> +.*  --record <FILE> +.*  --replay <FILE> +.*  --speed <X> +Replay at X times real time \\(default 1\\)\\.\n  --passwords +List the passwords the game has told you, and exit\\.\n  --scores +Print the high scores, and exit\\.\n  --any-version +Replay a recording even when .*\n  --continue +Go on with the game left last time .*\n$")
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
    # Numbers by one rule: no blanks, no hexadecimal, no exponent, for --seed as for --speed.
    "--seed,0x10|2||^veskgame: --seed takes an integer, not '0x10'\n$"
    "--seed, 5|2||^veskgame: --seed takes an integer, not ' 5'\n$"
    "--replay,none.vsim,--speed,0x10|2||^veskgame: --speed takes a number from 0\\.01 to 1000, not '0x10'\n$"
    "--replay,none.vsim,--speed, 5|2||^veskgame: --speed takes a number from 0\\.01 to 1000, not ' 5'\n$"
    "--replay,none.vsim,--speed,1e2|2||^veskgame: --speed takes a number from 0\\.01 to 1000, not '1e2'\n$"
    # What is no file to replay is named for what it is.
    "--replay,/dev/null|2||^veskgame: cannot read /dev/null: is a character device, not a file\n$"
    "--replay,/|2||^veskgame: cannot read /: is a folder, not a file\n$"
    "--replay,none.vsim|2||^veskgame: cannot read none\\.vsim: no such file\n$"
    # A game kept is continued alone; none kept is said so.
    "--continue,--seed,5|2||^veskgame: --continue and --seed do not go together\n$"
    "--continue,--replay,none.vsim|2||^veskgame: --continue and --replay do not go together\n$"
    "--continue|2||^veskgame: there is no saved game in .*/no-data/veskgame/save\\.vsim\n$"
    # A player who has played nothing yet (the folders below do not exist).
    "--passwords|0||"
    "--scores|0|^No scores yet\\.\n$|")
include(${CMAKE_CURRENT_LIST_DIR}/../CommandCases.cmake)
check_command_cases(NAME veskgame PROGRAM ${GAME} ENV --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                    XDG_CONFIG_HOME=${WORK}/no-config XDG_DATA_HOME=${WORK}/no-data CASES ${cases} FAILURES failures)
if(failures)
  message(FATAL_ERROR "${failures} cases failed")
endif()
