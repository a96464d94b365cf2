# The sources that cannot join a unity source: each defines in its anonymous namespace a name
# (a helper, a constant, an alias) that another source of the same target defines too. They compile
# alone, still with the precompiled headers (whose names they must not reuse); the others of their
# target in batches.
set(quenby_unity_skips
  server/core/AnalyticsHandlers.cpp
  server/core/CatalogEdits.cpp
  server/core/CatalogWriter.cpp
  server/core/ConsoleHandlers.cpp
  server/core/FilmImport.cpp
  server/core/HeatmapPicture.cpp
  server/core/MediaAnswer.cpp
  server/core/SqliteStore.cpp
  server/core/ViewingReportReader.cpp
  src/catalog/ContentDetails.cpp
  src/catalog/ContentSelector.cpp
  src/catalog/ContentSelectorNoVR.cpp
  src/playback/TransportControl.cpp
  src/platform/gl/MeshPainter.cpp
  src/platform/gl/TextLayout.cpp
  src/platform/gl/UiPainter.cpp
  src/platform/ui/EventSystem.cpp
  src/playback/TransportControl.cpp
  src/scenes/HeadsetRoomKit.cpp
  src/scenes/MediaPlayerVRScene.cpp
  src/scenes/ModalitySelectorScene.cpp
  src/scenes/PhoneCatalogKit.cpp
  tests/app/ModalitySelectorTest.cpp
  tests/app/PhoneSceneTest.cpp
  tests/app/StateOrderTest.cpp
  tests/app/UnusableAnswerTest.cpp
  tests/catalog/PhoneCatalogTest.cpp
  tests/e2e/GroupViewingTest.cpp
  tests/e2e/PhoneTest.cpp
  tests/e2e/PlaybackTest.cpp
  tests/e2e/StartFaultTest.cpp
  tests/framework/MessageBusTest.cpp
  tests/main/LinkHandlerTest.cpp
  tests/main/WindowLogTest.cpp
  tests/main/WindowRunTest.cpp
  tests/main/WindowSignalTest.cpp
  tests/playback/MediaManagerTest.cpp
  tests/playback/TransportControlTest.cpp
  tests/server/CatalogTest.cpp
  tests/server/CatalogWriterTest.cpp
  tests/server/ConsoleCatalogTest.cpp
  tests/server/ConsoleHandlersTest.cpp
)
