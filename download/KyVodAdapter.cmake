# The downloader adapter: the task's link to "KyVodDownload.dll".
target_sources(tamrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KyVodDownloadObj.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KyVodCallbackRelay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KyVodReportMailbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogRedaction.cpp)
