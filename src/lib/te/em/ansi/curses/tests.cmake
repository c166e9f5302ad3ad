# Curses programs on a pseudo-terminal, screens compared with libvterm.
# libvterm is the independent reference screen: without its development
# package the comparison cannot be made and the test is not built.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND AND NOT TARGET PkgConfig::VTERM)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
endif()
if(TARGET PkgConfig::VTERM)
  kestrel_test(curses_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/curses_test.cpp
    DEPS kestrel_te_testing PkgConfig::VTERM)
  set_tests_properties(curses_test PROPERTIES TIMEOUT 240)
else()
  message(STATUS "libvterm not found: curses_test (real programs against libvterm) is not built")
endif()
