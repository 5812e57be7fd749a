# The page: build-web/index.html, factory.js, factory.wasm and factory.data (the content folder and
# the DejaVu font cut to the characters the game draws, cmake/FontSubset.cmake, packed). Only
# emscripten's own libraries: WebGL 2, the HTML5 events, fetch. The save's storage script runs
# before the game (its pre-run reads the save).
add_executable(factory ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(factory PRIVATE app_setup platform_web project_warnings)
target_link_options(factory PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_WebFetchDone,_WebSaveDone,_WebPageHidden,_WebPageLeft,_WebPageShown,_WebLayoutReport
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/web/SaveStorage.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${FACTORY_WEB_FONT}@/content/fonts/DejaVuSans-Bold.ttf")
set_target_properties(factory PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Content changes repack the page.
file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET factory APPEND PROPERTY LINK_DEPENDS ${WEB_CONTENT} ${FACTORY_WEB_FONT}
  ${CMAKE_SOURCE_DIR}/platform/web/SaveStorage.js)
add_dependencies(factory web_font)
configure_file(${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)

# Installable and able to start offline: the manifest with its icons (drawn by
# content/sprites/make_sprites.py into packaging/icons), and the service worker that keeps this
# build's files, each with the hash of its contents (tools/web_precache.py).
configure_file(${CMAKE_SOURCE_DIR}/platform/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
set(WEB_ICONS factory-192.png factory-512.png factory-maskable-512.png)
foreach(icon ${WEB_ICONS})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/icons/${icon} ${CMAKE_BINARY_DIR}/icons/${icon} COPYONLY)
endforeach()
list(TRANSFORM WEB_ICONS PREPEND icons/)
set(WEB_PAGE_FILES index.html factory.js factory.wasm factory.data manifest.webmanifest ${WEB_ICONS})
list(TRANSFORM WEB_PAGE_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE WEB_PAGE_PATHS)
# factory.wasm and factory.data come out of the link of factory.js, which ninja knows no rule for
# on their own: depending on the target covers them (a fresh build folder has neither yet).
list(FILTER WEB_PAGE_PATHS EXCLUDE REGEX "factory\\.(wasm|data)$")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/service-worker.js
  COMMAND ${FACTORY_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_precache.py
    ${CMAKE_SOURCE_DIR}/platform/web/ServiceWorker.js ${CMAKE_BINARY_DIR} ${WEB_PAGE_FILES}
  DEPENDS factory ${WEB_PAGE_PATHS} ${CMAKE_SOURCE_DIR}/platform/web/ServiceWorker.js
    ${CMAKE_SOURCE_DIR}/tools/web_precache.py
  COMMENT "Writing the service worker with this build's files")
add_custom_target(web_service_worker ALL DEPENDS ${CMAKE_BINARY_DIR}/service-worker.js)
