# The desktop files (a launcher, the MIME types of the art formats read, the
# icon) and the Debian package: cpack -G DEB in the build directory (see
# package/build.sh) makes tessary_VERSION_ARCH.deb of what cmake --install
# installs.

# The version is the program's own, from its version line: "0.20Beta" is
# Debian's 0.20~beta, which sorts before 0.20.
file(STRINGS "${CMAKE_SOURCE_DIR}/src/program/startup.cpp" versionLine REGEX "kVersionLine\\[\\] = ")
string(REGEX MATCH "Tessary v([0-9.]+)([A-Za-z]*)" versionLine "${versionLine}")
set(TESSARY_VERSION "${CMAKE_MATCH_1}")
if(CMAKE_MATCH_2)
  string(TOLOWER "${CMAKE_MATCH_2}" suffix)
  string(APPEND TESSARY_VERSION "~${suffix}")
endif()

# The icon: a small picture drawn in the program's own cells, made a PNG by
# its own conversion (6 columns by 3 lines of 8x16 dots: 48x48).
set(iconDir "${CMAKE_BINARY_DIR}/icon")
add_custom_command(OUTPUT "${iconDir}/icon.png"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${iconDir}"
  COMMAND $<TARGET_FILE:tessary> /CONVERT:PNG /8DOT /FORCE "/OUT:${iconDir}" "${CMAKE_SOURCE_DIR}/package/icon.bin"
  DEPENDS tessary "${CMAKE_SOURCE_DIR}/package/icon.bin"
  COMMENT "Drawing the icon")
add_custom_target(tessary_icon ALL DEPENDS "${iconDir}/icon.png")

install(FILES package/tessary.desktop package/tessary-terminal.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES package/tessary-mime.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME tessary.xml)
install(FILES "${iconDir}/icon.png" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps
        RENAME tessary.png)

set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VERSION "${TESSARY_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tessary")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for text-mode art (ANSI, BIN, XBin, ADF, IDF, PCB)")
set(CPACK_PACKAGE_CONTACT "Tessary developers <tessary@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "full-screen editor for text-mode art
 Tessary edits the pictures of code page 437 characters and colour attributes
 that BBS artists draw: ANSI, binary, XBin, ArtWorx, iCEDraw, PCBoard and
 pipe-code files. It shows the editor in a window, in a terminal, or runs
 headless from a script; it converts pictures to PNG and UTF-8 ANSI, and
 draws together with others through its session server.")
# The libraries the program is linked with, as dpkg-shlibdeps finds them; SDL2
# is opened at run time for the window display (2.0.18 or later), so it is
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18)")
# The program carries its settings block after its last section: stripping it
# would drop the block.
set(CPACK_STRIP_FILES OFF)
include(CPack)
