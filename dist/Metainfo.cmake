# vesk_write_metainfo(TEMPLATE OUT SCREENSHOT_URL): the AppStream metainfo,
# with the start panel as its screenshot when an address for it is given.
function(vesk_write_metainfo template out screenshot_url)
  set(VESK_METAINFO_SCREENSHOTS "")
  if(NOT screenshot_url STREQUAL "")
    string(CONCAT VESK_METAINFO_SCREENSHOTS
           "  <screenshots>\n"
           "    <screenshot type=\"default\">\n"
           "      <caption>The start panel</caption>\n"
           "      <image>${screenshot_url}</image>\n"
           "    </screenshot>\n"
           "  </screenshots>\n")
  endif()
  configure_file(${template} ${out} @ONLY)
endfunction()
