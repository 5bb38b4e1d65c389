# What an installation holds beside the programs, libraries and Resources
# (each installed where it is built): the "classdesk" command, the desktop entry
# that opens launch links, the icon, the application's metadata and the cipher
# key; and the Debian package made of it all (cpack -G DEB).

set(CLASSDESK_APP_ID net.classdesk.classdesk)
set(linux_sources ${PROJECT_SOURCE_DIR}/resources/linux)
set(linux_out ${CMAKE_BINARY_DIR}/linux)

# The command is a relative link into the tree: the program resolves its own
# path through it and finds its Resources beside its real folder.
file(MAKE_DIRECTORY ${linux_out})
file(CREATE_LINK ../${CLASSDESK_INSTALL_DIR}/bin/classdesk ${linux_out}/classdesk SYMBOLIC)
install(PROGRAMS ${linux_out}/classdesk DESTINATION bin)

install(FILES ${linux_sources}/${CLASSDESK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${linux_sources}/${CLASSDESK_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
configure_file(${linux_sources}/${CLASSDESK_APP_ID}.metainfo.xml.in ${linux_out}/${CLASSDESK_APP_ID}.metainfo.xml
    @ONLY)
install(FILES ${linux_out}/${CLASSDESK_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The installation's own cipher key, readable by every user of the program,
# made when it is installed and kept when it is installed again.
install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/ClassdeskCipherKey.cmake\")
    classdesk_make_cipher_key(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CLASSDESK_INSTALL_DIR}/Resources/cipher.key\"
        OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
    COMPONENT cipherkey)

# The package carries no key: its maintainer script makes one in /etc on the
# machine it is installed on, where this link finds it.
file(CREATE_LINK /etc/classdesk/cipher.key ${linux_out}/cipher.key SYMBOLIC)
install(FILES ${linux_out}/cipher.key DESTINATION ${CLASSDESK_INSTALL_DIR}/Resources
    COMPONENT packagekey EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME classdesk)
set(CPACK_PACKAGE_VENDOR classdesk)
set(CPACK_PACKAGE_CONTACT "classdesk <support@classdesk.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for live online classes")
set(CPACK_PACKAGE_DESCRIPTION "Teachers, students and assistants meet in one class room: audio and video, \
a shared whiteboard, courseware and class tools. A class is entered from its web page through a classdesk:// link.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Everything but the key an install from the build makes, in one package.
set(CPACK_COMPONENTS_ALL program packagekey)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# The libraries the programs link are found by dpkg-shlibdeps; plug-ins that
# Qt loads at run time are not, so they are named here: the SQLite driver of
# the class-state store and the SVG icon engine of the window icon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CLASSDESK_OUT_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite, libqt5svg5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${linux_sources}/debian/postinst ${linux_sources}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
