# The task store over SQLite, the task records and the task folders.
target_sources(tamrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CollectionFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FinishTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ITaskImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PathUtil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteDb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SqliteQuery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskInfoColumns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskInfoStatements.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskInfoStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VodModule.cpp)
target_link_libraries(tamrel_core PUBLIC dep_sqlite3)
