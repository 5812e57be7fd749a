# The font the browser build packs, cut to the characters the glyph atlas can draw
# (tools/font_subset.py with Debian's fontTools): some 35 KB where the whole font is 700. The
# desktop's tests draw every one of them with both fonts and compare (platform_desktop_tests).
# Debian's python3, the one that has its fontTools.
find_program(FACTORY_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
execute_process(COMMAND ${FACTORY_PYTHON} -c "import fontTools.subset"
  RESULT_VARIABLE FACTORY_NO_FONTTOOLS OUTPUT_QUIET ERROR_QUIET)
if(NOT FACTORY_PYTHON OR FACTORY_NO_FONTTOOLS)
  message(FATAL_ERROR "The web page's font is cut with fontTools: apt-get install python3-fonttools")
endif()
set(FACTORY_FULL_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(FACTORY_WEB_FONT ${CMAKE_BINARY_DIR}/web-font/DejaVuSans-Bold.ttf)
set(FACTORY_GLYPH_RANGES ${CMAKE_SOURCE_DIR}/platform/desktop/GlyphAtlas.cpp)
add_custom_command(OUTPUT ${FACTORY_WEB_FONT}
  COMMAND ${FACTORY_PYTHON} ${CMAKE_SOURCE_DIR}/tools/font_subset.py ${FACTORY_GLYPH_RANGES}
    ${FACTORY_FULL_FONT} ${FACTORY_WEB_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/font_subset.py ${FACTORY_GLYPH_RANGES} ${FACTORY_FULL_FONT}
  COMMENT "Cutting the font to the characters the game draws")
add_custom_target(web_font DEPENDS ${FACTORY_WEB_FONT})
