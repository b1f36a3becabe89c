# The window's launch counter and web panes; the test serves the pages itself.
find_package(Qt6 REQUIRED COMPONENTS Network)
zorlant_add_qtest(NAME tst_launch SOURCES tst_launch.cpp LIBS mainwindow Qt6::Network TIMEOUT 60)
zorlant_add_qtest(NAME tst_webpanel SOURCES tst_webpanel.cpp LIBS mainwindow)
# A start without the web panel maps no browser engine: its own process, started afresh.
zorlant_add_qtest(NAME tst_lightstart SOURCES tst_lightstart.cpp LIBS mainwindow Qt6::Network TIMEOUT 60)
