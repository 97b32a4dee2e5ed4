#pragma once

namespace uikit
{
struct UIWidget;

// Lists a widget just marked changed for the panels' next widgets' pass, which then reads the
// listed and the moved widgets rather than every widget of the screens.
void ListChangedWidget(UIWidget* widget);
// The enabled widgets by game object, kept as they enter and leave UIWidget::list: the pass over
// moved transforms finds each one's widgets here rather than asking its object for components.
void IndexWidget(UIWidget* widget);
void UnindexWidget(UIWidget* widget);
}
