# The drawing kit, the text button, the image buttons, the HTML view child, the image utilities and the
# table view's rows and cells.
target_sources(kivo_toolkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GdiKit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HtmlViewChild.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tableview/ImageUtil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tableview/TableItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tableview/TableViewRows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tableview/TableViewCells.cpp)
