cmake_minimum_required(VERSION 3.25)
# The installed documents: compressed as Debian wants them (no name, no time
# stamp), vesk-sim's language as in the sources, every /usr/share path a
# manual page names present in the install tree, and a changelog whose last
# entry is this version.
# -DSTAGE=the install tree -DSOURCE=the source folder -DVERSION
find_program(GZIP gzip REQUIRED)
function(gunzip file out_var)
  execute_process(COMMAND ${GZIP} -dc ${file} RESULT_VARIABLE status OUTPUT_VARIABLE text)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} does not unpack: ${status}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE packed ${STAGE}/*.gz)
foreach(file ${packed})
  # Flags (byte 3) without a name, then four bytes of time, all zero.
  file(READ ${file} header OFFSET 3 LIMIT 5 HEX)
  if(NOT header MATCHES "^[01][0-7]00000000$")
    message(FATAL_ERROR "${file} keeps a name or a time stamp: ${header}")
  endif()
endforeach()

gunzip(${STAGE}/share/doc/veskgame/vesk-sim.md.gz language)
file(READ ${SOURCE}/docs/vesk-sim.md source)
if(NOT language STREQUAL source)
  message(FATAL_ERROR "the installed vesk-sim.md.gz is not docs/vesk-sim.md")
endif()

file(GLOB pages ${STAGE}/share/man/man6/*.6.gz)
foreach(page ${pages})
  gunzip(${page} text)
  string(REGEX MATCHALL "/usr/share/[^ \n]*[^ \n.,;)]" named "${text}")
  foreach(path ${named})
    string(REPLACE "/usr/" "${STAGE}/" installed "${path}")
    if(NOT EXISTS ${installed})
      message(FATAL_ERROR "${page} names ${path}, which is not installed")
    endif()
  endforeach()
  if(page MATCHES "/vesk-sim\\.6\\.gz$" AND NOT "/usr/share/doc/veskgame/vesk-sim.md.gz" IN_LIST named)
    message(FATAL_ERROR "vesk-sim's manual page does not name the installed language")
  endif()
endforeach()

gunzip(${STAGE}/share/doc/veskgame/changelog.gz changelog)
string(REPLACE "." "\\." version "${VERSION}")
if(NOT changelog MATCHES "^veskgame \\(${version}\\) ")
  message(FATAL_ERROR "the changelog's last entry is not version ${VERSION}")
endif()
