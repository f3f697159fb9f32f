# The program keeps its data beside its executable, so an install is a portable folder the
# user owns (default ~/Orvanto), never a system prefix shared by several users.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/Orvanto" CACHE PATH "Portable Orvanto folder" FORCE)
endif()

if(TARGET orvanto)
  install(TARGETS orvanto RUNTIME DESTINATION . COMPONENT portable)
  set_target_properties(orvanto PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
if(TARGET orvanto_webpage)
  install(TARGETS orvanto_webpage LIBRARY DESTINATION plugins COMPONENT portable)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/dist/orvanto.desktop.in DESTINATION . COMPONENT portable)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/icons DESTINATION . COMPONENT portable)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/dist/install-desktop-entry.sh
                 ${CMAKE_SOURCE_DIR}/dist/remove-desktop-entry.sh
        DESTINATION . COMPONENT portable)
# The folder gets a README for its user (the repository's own one points into the sources) and
# the guide with its pictures; the developer notes in docs/ stay in the repository.
install(FILES ${CMAKE_SOURCE_DIR}/dist/folder-README.md DESTINATION . RENAME README.md COMPONENT portable)
install(FILES ${CMAKE_SOURCE_DIR}/docs/使用说明.md DESTINATION docs COMPONENT portable)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION docs COMPONENT portable)

# `cmake --install` also registers the menu entry for this user; the tar.gz leaves that to
# the user (install-desktop-entry.sh), since a package must not write into anyone's home.
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND sh \"\${CMAKE_INSTALL_PREFIX}/install-desktop-entry.sh\")
  endif()" COMPONENT desktop)

set(CPACK_PACKAGE_NAME "orvanto")
set(CPACK_PACKAGE_VENDOR "Orvanto")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orvanto进销存免费精简版 — stock and sales book-keeping for small shops")
set(CPACK_GENERATOR "TGZ")
set(CPACK_PACKAGE_FILE_NAME "orvanto-${PROJECT_VERSION}-linux-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Orvanto;portable;/")
include(CPack)
