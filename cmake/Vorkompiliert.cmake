# Precompiled headers for the targets whose sources spend most of their
# compile time in the same third-party headers.
#
# vindora_vorkompiliert(<target> [QT_GUI] [QT_WIDGETS] [GTEST] [OPENCV])
#   Precompiles the standard library headers every room uses and, as asked,
#   Qt Core and Gui, Qt Widgets, GoogleTest and OpenCV's core and imgproc.
#   Does nothing when VINDORA_VORKOMPILIERT is off. QT_GUI is what the
#   widget-free rooms may use: it brings in no Widgets header.

set(VINDORA_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <string> <thread> <vector>)
set(VINDORA_PCH_QT_GUI
  <QColor> <QCoreApplication> <QGuiApplication> <QImage> <QObject> <QPainter> <QPainterPath> <QPointF>
  <QRectF> <QString> <QTimer>)
set(VINDORA_PCH_QT_WIDGETS
  <QAccessible> <QApplication> <QLabel> <QMenu> <QMouseEvent> <QPushButton> <QVBoxLayout> <QWidget>)
set(VINDORA_PCH_GTEST <gtest/gtest.h>)
set(VINDORA_PCH_OPENCV <opencv2/core.hpp> <opencv2/imgproc.hpp>)

function(vindora_vorkompiliert ziel)
  if(NOT VINDORA_VORKOMPILIERT)
    return()
  endif()
  cmake_parse_arguments(V "QT_GUI;QT_WIDGETS;GTEST;OPENCV" "" "" ${ARGN})
  set(koepfe ${VINDORA_PCH_STD})
  if(V_QT_GUI OR V_QT_WIDGETS)
    list(APPEND koepfe ${VINDORA_PCH_QT_GUI})
  endif()
  if(V_QT_WIDGETS)
    list(APPEND koepfe ${VINDORA_PCH_QT_WIDGETS})
  endif()
  if(V_GTEST)
    list(APPEND koepfe ${VINDORA_PCH_GTEST})
  endif()
  if(V_OPENCV)
    list(APPEND koepfe ${VINDORA_PCH_OPENCV})
  endif()
  target_precompile_headers(${ziel} PRIVATE ${koepfe})
endfunction()
