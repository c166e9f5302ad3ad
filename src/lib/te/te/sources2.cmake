# Character output and wrapping, screen editing, scrollback and resizing.
list(APPEND TE_EDIT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/teout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teedit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tesb.cpp)

foreach(te_edit_test teout teedit tesb)
  kestrel_test(${te_edit_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${te_edit_test}_test.cpp
    DEPS kestrel_te)
endforeach()
