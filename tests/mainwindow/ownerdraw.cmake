# The owner-drawn list and menus, the indent ruler and the artwork.
zorlant_add_qtest(NAME tst_doclist SOURCES tst_doclist.cpp LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_menus SOURCES tst_menus.cpp LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_ruler SOURCES tst_ruler.cpp LIBS mainwindow TIMEOUT 60)
