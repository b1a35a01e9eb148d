/*
 * Builds the combo and list widgets and keeps them in step with their models. Qt signals become
 * calls on the context's input, after which most handlers copy the model back into the widget, so
 * a change the model refused disappears again. The Update functions hold a SyncScope while they
 * write, and the signal handlers return while it is set; otherwise each write would come back as
 * input. Handlers look the model up by its widget each time and accept finding none.
 */
#include "platform/qt/KitLists.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <functional>

namespace platform::qt {
namespace {

using platform::ui::UiCombo;
using platform::ui::UiList;
using platform::ui::UiListRow;
using platform::ui::UiOption;

// Holds the window's syncing mark for a scope: what the widgets raise meanwhile is no input.
class SyncScope {
 public:
  // The earlier value is kept and restored, so a scope opened inside another one does not end the
  // outer sync early.
  explicit SyncScope(KitContext& context) : context_(context), previous_(context.Syncing()) { context.SetSyncing(true); }
  ~SyncScope() { context_.SetSyncing(previous_); }
  SyncScope(const SyncScope&) = delete;
  SyncScope& operator=(const SyncScope&) = delete;

 private:
  KitContext& context_;
  bool previous_;
};

// The list header: draws the check-all box and tells when the operator ends a column drag.
class KitHeader : public QHeaderView {
 public:
  explicit KitHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  void SetCheckColumn(int column, bool checked) {
    if (column == checkColumn_ && checked == checked_) return;
    checkColumn_ = column;
    checked_ = checked;
    viewport()->update();
  }
  int CheckColumn() const { return checkColumn_; }
  // Remembers the column being resized until the mouse is released; -1 means none.
  void NoteDragged(int logical) { dragged_ = logical; }
  std::function<void(int)> onDragEnd;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    // The base class paints the section first, as it would otherwise cover the box. The box is
    // centred: 13 pixels in a section of 100 start 43 from its left.
    QHeaderView::paintSection(painter, rect, logical);
    if (logical != checkColumn_) return;
    QStyleOptionButton option;
    option.initFrom(this);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    option.rect = QRect(rect.left() + (rect.width() - box) / 2, rect.top() + (rect.height() - box) / 2, box, box);
    option.state |= checked_ ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QHeaderView::mouseReleaseEvent(event);
    // The mark is taken and cleared before the callback runs, so a later release without a resize
    // reports nothing.
    const int dragged = dragged_;
    dragged_ = -1;
    if (dragged >= 0 && onDragEnd) onDragEnd(dragged);
  }

 private:
  int checkColumn_ = -1;
  bool checked_ = false;
  int dragged_ = -1;
};

// Null when the widget has no control and also when its control is not a list.
UiList* ListOf(KitContext& context, const QTreeWidget* list) { return dynamic_cast<UiList*>(context.ControlOf(list)); }

void Refresh(KitContext& context, QTreeWidget* list) {
  if (UiList* model = ListOf(context, list)) UpdateKitList(context, *list, *model);
}

// Column 0 or -1 for none. The result also decides in UpdateKitList whether the rows get check
// boxes.
int CheckAllColumn(const UiList& model) {
  const UiOption* first = model.GetHeaderItem(0);
  return first != nullptr && first->GetAttribute(u"checkbox") == u"true" ? 0 : -1;
}

}  // namespace

QComboBox* MakeKitCombo(KitContext& context, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // Its own text (shown when no item is selected) reads as a value, not as a hint.
  QPalette palette = combo->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::PlaceholderText, palette.color(group, QPalette::Text));
  combo->setPalette(palette);
  // Qt raises activated for a choice by the operator, not for setCurrentIndex.
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [&context, combo](int index) {
    if (context.Syncing()) return;
    // Looked up again after the pick, since handlers run by it may have removed the control.
    if (auto* model = dynamic_cast<UiCombo*>(context.ControlOf(combo))) context.Input().PickComboItem(model, index);
    // A refused pick leaves the model as it was: show it again.
    if (auto* model = dynamic_cast<UiCombo*>(context.ControlOf(combo))) UpdateKitCombo(context, *combo, *model);
  });
  return combo;
}

void UpdateKitCombo(KitContext& context, QComboBox& combo, const UiCombo& model) {
  SyncScope scope(context);
  QStringList texts;
  for (int i = 0; i < model.GetCount(); ++i) texts << ToQString(model.GetItemAt(i)->GetText());
  // Differing counts end the comparison before it starts, so texts is not read past its end.
  bool same = combo.count() == texts.size();
  for (int i = 0; same && i < combo.count(); ++i) same = combo.itemText(i) == texts[i];
  if (!same) {
    combo.clear();
    combo.addItems(texts);
  }
  // Set after the items, because refilling the combo can move its index. An index of -1 selects
  // nothing.
  if (combo.currentIndex() != model.GetCurSel()) combo.setCurrentIndex(model.GetCurSel());
  // With no item selected the combo shows its own text (the adapter box's "Mac").
  const QString own = ToQString(model.UiControl::GetText());
  if (combo.placeholderText() != own) combo.setPlaceholderText(own);
}

QTreeWidget* MakeKitList(KitContext& context, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  auto* header = new KitHeader(list);
  list->setHeader(header);
  // Qt raises sectionClicked only for clickable sections, and the check-all box depends on it.
  header->setSectionsClickable(true);
  // A stretched last section would be resized by Qt, and its width would no longer follow the
  // model.
  header->setStretchLastSection(false);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAllColumnsShowFocus(true);
  // This policy is what makes Qt raise customContextMenuRequested.
  list->setContextMenuPolicy(Qt::CustomContextMenu);

  // Also raised when the arrow keys move the current row, so those reach the model as row clicks.
  // The widget's row index serves as the model's, because UpdateKitList keeps one item for each
  // model row in the same order.
  QObject::connect(list, &QTreeWidget::currentItemChanged, list, [&context, list](QTreeWidgetItem* current) {
    if (context.Syncing() || current == nullptr) return;
    if (UiList* model = ListOf(context, list)) context.Input().ClickRow(model, list->indexOfTopLevelItem(current));
    Refresh(context, list);
  });
  QObject::connect(list, &QTreeWidget::itemChanged, list, [&context, list](QTreeWidgetItem* item, int column) {
    // Check boxes sit in column 0, so changes in other columns are no input.
    if (context.Syncing() || column != 0) return;
    if (UiList* model = ListOf(context, list))
      context.Input().CheckRow(model, list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    Refresh(context, list);
  });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [&context, list](QTreeWidgetItem* item) {
    if (context.Syncing()) return;
    if (UiList* model = ListOf(context, list)) context.Input().DoubleClick(model->GetItemAt(list->indexOfTopLevelItem(item)));
  });
  QObject::connect(list, &QTreeWidget::customContextMenuRequested, list, [&context, list](const QPoint& at) {
    if (context.Syncing()) return;
    UiList* model = ListOf(context, list);
    if (model == nullptr) return;
    // The position is in viewport coordinates, as itemAt expects. A click below the last row finds
    // no item and goes to the list itself.
    QTreeWidgetItem* item = list->itemAt(at);
    platform::ui::UiControl* row = item != nullptr ? model->GetItemAt(list->indexOfTopLevelItem(item)) : nullptr;
    context.Input().RightClick(row != nullptr ? row : model);
  });
  QObject::connect(header, &QHeaderView::sectionClicked, list, [&context, list, header](int logical) {
    // Without a check-all box CheckColumn is -1, which matches no section.
    if (context.Syncing() || logical != header->CheckColumn()) return;
    if (UiList* model = ListOf(context, list)) context.Input().Click(model->GetHeaderItem(logical));
    Refresh(context, list);
  });
  // Raised repeatedly during a drag. Each step stores the width in the header item, or the next
  // UpdateKitList would put the old one back; the drag's end is reported once, on release.
  QObject::connect(header, &QHeaderView::sectionResized, list, [&context, list, header](int logical, int, int size) {
    if (context.Syncing()) return;
    UiList* model = ListOf(context, list);
    UiOption* item = model != nullptr ? model->GetHeaderItem(logical) : nullptr;
    if (item == nullptr) return;
    item->SetFixedWidth(size);
    header->NoteDragged(logical);
  });
  header->onDragEnd = [&context, list](int logical) {
    UiList* model = ListOf(context, list);
    UiOption* item = model != nullptr ? model->GetHeaderItem(logical) : nullptr;
    if (item != nullptr) context.Model().SendNotify(item, "headerdraged");
  };
  return list;
}

// The width a column needs to show its header and every cell whole (with the view's margins),
// at most two fifths of the list: a column the stored widths make narrower is widened to it.
static int ContentWidth(const QTreeWidget& list, const UiList& model, int column) {
  const int margin = 2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 12;
  const UiOption* item = model.GetHeaderItem(column);
  int needed = item != nullptr ? list.header()->fontMetrics().horizontalAdvance(ToQString(item->GetText())) : 0;
  const QFontMetrics cells = list.fontMetrics();
  // Measures each row for the column on each update, so the cost of an update grows with rows
  // times columns.
  for (int r = 0; r < model.GetCount(); ++r)
    needed = std::max(needed, cells.horizontalAdvance(ToQString(model.GetItemAt(r)->GetText(column))));
  // The cap includes the margin: in a viewport 500 wide a column asks for at most 200, even if its
  // text needs 260.
  const int cap = std::max(0, list.viewport()->width() * 2 / 5);
  return std::min(needed + margin, cap);
}

void UpdateKitList(KitContext& context, QTreeWidget& list, const UiList& model) {
  SyncScope scope(context);
  // The cast is unchecked: the list must come from MakeKitList, which installs this header.
  auto* header = static_cast<KitHeader*>(list.header());
  const platform::ui::UiControl* headerModel = model.GetHeader();
  // At least one column, so that a list without a header still has room for its row text.
  const int columns = headerModel != nullptr ? std::max<int>(1, static_cast<int>(headerModel->GetChildCount())) : 1;
  if (list.columnCount() != columns) list.setColumnCount(columns);
  list.setHeaderHidden(headerModel == nullptr || !headerModel->IsVisible());
  const int checkColumn = CheckAllColumn(model);
  for (int c = 0; c < columns; ++c) {
    const UiOption* item = model.GetHeaderItem(c);
    const QString text = item != nullptr ? ToQString(item->GetText()) : QString();
    if (list.headerItem()->text(c) != text) list.headerItem()->setText(c, text);
    const int width = item != nullptr ? item->GetFixedWidth() : 0;
    // A stored width of 50 with content needing 90 is shown as 90, while 120 stays 120. The wider
    // value does not reach the model, because the resize handler returns during a sync.
    const int shown = std::max(width > 0 ? width : header->defaultSectionSize(), ContentWidth(list, model, c));
    if (header->sectionSize(c) != shown) header->resizeSection(c, shown);
    const bool hidden = item != nullptr && !item->IsVisible();
    if (header->isSectionHidden(c) != hidden) header->setSectionHidden(c, hidden);
  }
  const UiOption* checkAll = checkColumn >= 0 ? model.GetHeaderItem(checkColumn) : nullptr;
  header->SetCheckColumn(checkColumn, checkAll != nullptr && checkAll->IsSelected());

  // Items are reused by position, and just the surplus or the shortfall is changed.
  // takeTopLevelItem hands over ownership, so the item has to be deleted here.
  const int rows = model.GetCount();
  while (list.topLevelItemCount() > rows) delete list.takeTopLevelItem(list.topLevelItemCount() - 1);
  while (list.topLevelItemCount() < rows) list.addTopLevelItem(new QTreeWidgetItem());
  QTreeWidgetItem* current = nullptr;
  for (int r = 0; r < rows; ++r) {
    const UiListRow* row = model.GetItemAt(r);
    QTreeWidgetItem* item = list.topLevelItem(r);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkColumn >= 0) flags |= Qt::ItemIsUserCheckable;
    if (!row->IsEnabled()) flags &= ~Qt::ItemIsEnabled;
    if (item->flags() != flags) item->setFlags(flags);
    for (int c = 0; c < columns; ++c) {
      const QString text = ToQString(row->GetText(c));
      if (item->text(c) != text) item->setText(c, text);
    }
    if (checkColumn >= 0) {
      const Qt::CheckState state = row->GetCheck() ? Qt::Checked : Qt::Unchecked;
      // An item without check data also reads as Unchecked, so comparing states alone would leave
      // an unchecked row without its box.
      if (!item->data(0, Qt::CheckStateRole).isValid() || item->checkState(0) != state) item->setCheckState(0, state);
    } else if (item->data(0, Qt::CheckStateRole).isValid()) {
      // An empty value removes the box; Unchecked would leave an empty one.
      item->setData(0, Qt::CheckStateRole, QVariant());
    }
    // One side says hidden and the other visible, so equal values mean that they disagree.
    if (item->isHidden() == row->IsVisible()) item->setHidden(!row->IsVisible());
    if (item->isSelected() != row->IsSelected()) item->setSelected(row->IsSelected());
    if (row->IsSelected() && current == nullptr) current = item;
  }
  // NoUpdate moves the current item without touching the selection just copied. With no selected
  // row the current item becomes null, so the next click on any row counts as a change and reaches
  // the model.
  if (list.currentItem() != current) list.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

}  // namespace platform::qt
