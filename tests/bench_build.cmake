# The shipped game carries none of the measuring modes, and the measuring
# build keeps them: a first frame measured and the game ended after it, an
# unknown panel refused.
foreach(var GAME BENCH WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(STRINGS ${GAME} shipped REGEX "BENCH_")
file(STRINGS ${BENCH} measuring REGEX "BENCH_")
if(shipped)
  message(FATAL_ERROR "${GAME} carries measuring switches: ${shipped}")
endif()
if(NOT measuring)
  message(FATAL_ERROR "${BENCH} carries no BENCH_ switch: the look for them finds nothing")
endif()

# Nothing of a player's is read or written: the kept files go to WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/runtime)
set(ENV{QT_QPA_PLATFORM} offscreen)

set(failures "")
function(expect name status_expected out_pattern err_pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${BENCH} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status STREQUAL status_expected OR NOT out MATCHES "${out_pattern}" OR NOT err MATCHES "${err_pattern}")
    set(failures "${failures}${name}: exit ${status} (expected ${status_expected})\n  stdout: ${out}\n  stderr: ${err}\n"
        PARENT_SCOPE)
  endif()
endfunction()

expect("the first frame" 0
       "^BENCH first_frame ttff_ms=[0-9.]+ [^\n]*\nBENCH flushed flushed_ms=[0-9.]+\n$" "^$"
       BENCH_EXIT_AFTER_FIRST_FRAME=1)
expect("steps on level 4" 0
       "\nBENCH frames n=3 [^\n]*paints_seen=3\nBENCH frames region=42x50 median_shown_px=2100\n$" "^$"
       BENCH_PANEL=PnlBlueWorld BENCH_FRAMES=3 BENCH_REGION=42x50 BENCH_EXTRA_WALLS=100)
expect("an unknown panel" 2 "^$" "^veskgame-bench: BENCH_PANEL=PnlNowhere: no such level panel\n$"
       BENCH_PANEL=PnlNowhere)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
