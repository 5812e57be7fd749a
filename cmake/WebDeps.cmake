# The web build compiles with emscripten, whose sysroot has none of the system's libraries. The
# header-only ones (JSON, GLM, CLI11, stb) are taken from the system through a folder of links
# holding only them, so no other system header can shadow the sysroot's libc.
set(WEB_SYSTEM_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${WEB_SYSTEM_HEADERS}")
foreach(dir nlohmann glm CLI stb)
  if(NOT EXISTS "${WEB_SYSTEM_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${WEB_SYSTEM_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(web_header_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE "${WEB_SYSTEM_HEADERS}")
endfunction()
web_header_target(nlohmann_json::nlohmann_json)
web_header_target(glm::glm)
web_header_target(CLI11::CLI11)
web_header_target(Stb::TrueType)
# The page is single-threaded: what runs "on a thread" on the desktop runs from browser callbacks.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
