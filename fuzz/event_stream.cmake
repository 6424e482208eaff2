# The event-stream reader: the UTF-8 decoder, line reader and event parser, with what they log
# through (the log writes nothing without a folder).
norva_add_fuzz_target(fuzz_event_stream SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_event_stream.cpp
    ${PROJECT_SOURCE_DIR}/app/core/api/utf8_stream_decoder.cpp
    ${PROJECT_SOURCE_DIR}/app/core/api/sse_line_reader.cpp
    ${PROJECT_SOURCE_DIR}/app/core/api/interaction_sse_parser.cpp
    ${PROJECT_SOURCE_DIR}/app/core/json/json_reader.cpp
    ${PROJECT_SOURCE_DIR}/app/core/utils/log_utils.cpp
    ${PROJECT_SOURCE_DIR}/app/core/utils/text_clip.cpp
    ${PROJECT_SOURCE_DIR}/app/core/utils/clock.cpp ${PROJECT_SOURCE_DIR}/app/core/utils/clock.h
    ${PROJECT_SOURCE_DIR}/app/core/utils/system_clock.cpp
    ${PROJECT_SOURCE_DIR}/app/core/utils/system_clock.h
    ${PROJECT_SOURCE_DIR}/app/services/write_log_service.cpp)
