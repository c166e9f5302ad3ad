# Sources of this part: list(APPEND ITE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/file.cpp)
list(APPEND ITE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/keymap.cpp)
