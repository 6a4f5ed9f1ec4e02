cmake_minimum_required(VERSION 3.25)
# The installed metainfo names the desktop game's controls (touch is the
# page's, not this program's), shows docs/screenshot.png at an https address,
# and lists this version as its latest release.
# -DMETAINFO=the installed metainfo -DSOURCE=the source folder -DVERSION
file(READ ${METAINFO} text)
foreach(control keyboard gamepad)
  string(FIND "${text}" "<control>${control}</control>" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${METAINFO} does not list the control ${control}")
  endif()
endforeach()
string(FIND "${text}" "<control>touch</control>" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${METAINFO} lists touch, which the desktop game has not")
endif()
if(NOT text MATCHES "<image>https://[^<]*/(docs/screenshot\\.png)</image>"
   OR NOT EXISTS ${SOURCE}/${CMAKE_MATCH_1})
  message(FATAL_ERROR "${METAINFO} shows no https address of docs/screenshot.png")
endif()
string(REGEX MATCH "<release version=\"[^\"]*\"" latest "${text}")
if(NOT latest STREQUAL "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "${METAINFO}'s latest release is ${latest}, not ${VERSION}")
endif()
