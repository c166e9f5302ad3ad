# The 3270 screen layer over the display framework (library
# kestrel_ite_screen, defined in src/lib/ite/fws: the terminal library
# itself stays free of the graphics layer).
list(APPEND SCREEN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen.cpp)
