# What `cmake --install` and `cpack -G DEB` lay out under a prefix: both executables in bin/, the
# content the game reads at run time in share/factory/, and the menu entry with its icon (drawn by
# content/sprites/make_sprites.py, kept in packaging/ as it is not game content). The folders are
# fixed rather than GNUInstallDirs' settings: app/ContentFolder finds the content from the
# executable as ../share/factory.
install(TARGETS factory factory-sim RUNTIME DESTINATION bin)
# The content without what only makes or documents it: the sprite script, the remote-config example.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION share/factory
  PATTERN "*.py" EXCLUDE PATTERN "__pycache__" EXCLUDE PATTERN "remote-config.example.json" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/factory.desktop DESTINATION share/applications)
foreach(size 256 64)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/factory-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME factory.png)
endforeach()

# cpack -G DEB (or plain cpack) in the build folder: factory_VERSION_ARCH.deb, installing into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME factory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Factory Studio <packages@factory-studio.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D idle factory game")
set(CPACK_PACKAGE_DESCRIPTION "Products ride a conveyor past workers who are paid for each one they process; \
spend the money on more workers, merge them into better ones and build stands, through four factories \
whose income keeps flowing while you are elsewhere. Includes factory-sim, the autoplay simulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the executables link, found by dpkg-shlibdeps; besides them, the font the
# text is drawn with and the GL drivers (llvmpipe where there is no GPU), which nothing links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri")
include(CPack)
