# vesk_write_metainfo(TEMPLATE OUT SCREENSHOT_URL): the AppStream metainfo,
# with the start panel at SCREENSHOT_URL as its screenshot.
function(vesk_write_metainfo template out screenshot_url)
  if(NOT screenshot_url MATCHES "^https://")
    message(FATAL_ERROR "the metainfo's screenshot needs an https address, not '${screenshot_url}'")
  endif()
  string(CONCAT VESK_METAINFO_SCREENSHOTS
         "  <screenshots>\n"
         "    <screenshot type=\"default\">\n"
         "      <caption>The start panel</caption>\n"
         "      <image>${screenshot_url}</image>\n"
         "    </screenshot>\n"
         "  </screenshots>\n")
  configure_file(${template} ${out} @ONLY)
endfunction()
