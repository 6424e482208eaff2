# The sensitive-word search against a plain reference search.
norva_add_fuzz_target(fuzz_sensitive_search
                      SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sensitive_search.cpp
                              ${PROJECT_SOURCE_DIR}/app/features/sensitive_page/sensitive_hit_matcher.cpp
                      INCLUDES ${PROJECT_SOURCE_DIR}/app
                      LIBS Qt6::Core)
