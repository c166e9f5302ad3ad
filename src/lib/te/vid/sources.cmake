# Video layer: painting, fonts, caret, blink and the display side of output.
list(APPEND TE_VID_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/vidfont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidscroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidredraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidpaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vidsize.cpp)

# Pixel tests through the headless host; the sample screen they render is
# left in the build tree for people to look at.
kestrel_test(vid_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vid_test.cpp
  DEPS kestrel_te_testing)
target_compile_definitions(vid_test PRIVATE VID_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}")
