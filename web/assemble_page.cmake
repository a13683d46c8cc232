# Puts the page's bundled script into the module's page where the shell says so, making one of the
# pages (zafimu.html, zafimu-measure.html) from the one link of the module.
# Usage: cmake -DMODULE=<linked module page> -DSCRIPT=<bundled script> -DPAGE=<output> -P assemble_page.cmake
set(marker "<!-- zafimu: page script -->")
file(READ ${MODULE} page)
file(READ ${SCRIPT} script)
string(FIND "${page}" "${marker}" first)
string(FIND "${page}" "${marker}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${MODULE} must hold the line ${marker} once")
endif()
string(REPLACE "${marker}" "<script>\n${script}</script>" page "${page}")
file(WRITE ${PAGE} "${page}")
