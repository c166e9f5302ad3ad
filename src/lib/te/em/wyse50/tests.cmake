# Key strings of the Wyse 50 family and the Wyse 60.
kestrel_test(wyse_key_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wyse_key_test.cpp DEPS kestrel_te_testing)
