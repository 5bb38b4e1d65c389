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

# GStreamer's plug-in registry of this machine's plug-ins, made by the
# installed program when it is installed: a user's first start copies it
# instead of loading every plug-in to build its own. The package carries
# none: its maintainer script makes it for the plug-ins of the machine it is
# installed on.
install(CODE "
    set(tree \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CLASSDESK_INSTALL_DIR}\")
    execute_process(COMMAND \"\${tree}/bin/classdesk\" --build-media-registry
        \"\${tree}/Resources/${CLASSDESK_MEDIA_REGISTRY}\" RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(WARNING \"the media plug-in registry was not made: each user's first start builds its own\")
    endif()"
    COMPONENT mediaregistry)

# The package carries no key: its maintainer script makes one in /etc on the
# machine it is installed on, where this link finds it.
file(CREATE_LINK /etc/classdesk/cipher.key ${linux_out}/cipher.key SYMBOLIC)
install(FILES ${linux_out}/cipher.key DESTINATION ${CLASSDESK_INSTALL_DIR}/Resources
    COMPONENT packagekey EXCLUDE_FROM_ALL)

# The package's documents as Debian places them: the copyright, the changelog
# and the manual pages of the client and the class server, compressed as
# Debian compresses them. Made by every build (an install needs them) and
# with the programs (scripts/package.sh builds only those).
# Both dates honour SOURCE_DATE_EPOCH, so a rebuild makes the same files.
string(TIMESTAMP CLASSDESK_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
string(TIMESTAMP CLASSDESK_RELEASE_DATE "%Y-%m-%d" UTC)
set(package_docs)
foreach(document debian/changelog man/classdesk.1 man/classserver.1)
    get_filename_component(name ${document} NAME)
    configure_file(${linux_sources}/${document}.in ${linux_out}/${name} @ONLY)
    add_custom_command(OUTPUT ${linux_out}/${name}.gz
        COMMAND gzip -9n -c ${linux_out}/${name} > ${linux_out}/${name}.gz
        DEPENDS ${linux_out}/${name})
    list(APPEND package_docs ${linux_out}/${name}.gz)
endforeach()
add_custom_target(classdesk_package_docs ALL DEPENDS ${package_docs})
add_dependencies(classdesk_program classdesk_package_docs)
install(FILES ${linux_sources}/debian/copyright ${linux_out}/changelog.gz
    DESTINATION share/doc/classdesk)
install(FILES ${linux_out}/classdesk.1.gz ${linux_out}/classserver.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME classdesk)
set(CPACK_PACKAGE_VENDOR classdesk)
set(CPACK_PACKAGE_CONTACT "classdesk <support@classdesk.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for live online classes")
# Lines of at most 80 characters, as a package's description wants them.
set(CPACK_PACKAGE_DESCRIPTION "Teachers, students and assistants meet in one class room: audio and\n\
video, a shared whiteboard, courseware and class tools. A class is entered\n\
from its web page through a classdesk:// link.")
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
# The local class server (classserver) starts the broker of the in-class
# channel and the media room server from PATH; the media engine loads the
# GStreamer elements of a WebRTC call at run time, which no library link
# names.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, mosquitto, janus, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-nice")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${linux_sources}/debian/postinst ${linux_sources}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
