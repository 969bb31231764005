#include "app/main_screen/layout_helpers.h"

#include "app/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

QScrollArea* verticalScrollArea(int horizontalPadding, int verticalPadding, QVBoxLayout** column) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->verticalScrollBar()->setStyleSheet(AppTheme::listScrollBarStyleSheet());
    auto* content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding,
                                  verticalPadding);
    (*column)->setSpacing(0);
    area->setWidget(content);
    // The page shows through: the area and its content paint no background of their own.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

void fitScrollContent(QScrollArea* area) {
    area->widget()->layout()->activate();
    // What the content's layout posts to the area when the area is shown; sent while it is
    // hidden too, when nothing is posted.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &request);
}

void discardLater(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        discardLater(item->widget());
        delete item;
    }
}
