#include "platform/ListView.h"

#include "platform/OnScreen.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

QString ListItem::SubItems(int index) const
{
    return index >= 1 && index < ListViewModel::kMaxCells ? m_model->cell(m_row, index) : QString();
}

void ListItem::SetSubItems(int index, const QString& text)
{
    if (index >= 1 && index < ListViewModel::kMaxCells)
        m_model->setCell(m_row, index, text);
}

ListItem ListItemCollection::Add(const QString& text)
{
    return ListItem(&m_view.rows(), m_view.rows().append(text));
}

ListItem ListItemCollection::Add(int index, const QString& text)
{
    return ListItem(&m_view.rows(), m_view.rows().insert(index - 1, text));
}

ListItem ListItemCollection::Item(int index) const
{
    if (index < 1 || index > m_view.rows().count())
        return {};
    return ListItem(&m_view.rows(), index - 1);
}

void ListItemCollection::Remove(int index)
{
    if (index >= 1 && index <= m_view.rows().count())
        m_view.rows().remove(index - 1);
}

void ListItemCollection::Clear()
{
    m_view.rows().clearRows();
}

int ListItemCollection::Count() const
{
    return m_view.rows().count();
}

void ColumnHeaderCollection::Add(const QString& caption, double width)
{
    m_view.rows().addColumn(caption);
    m_view.header()->resizeSection(m_view.rows().columnTotal() - 1, static_cast<int>(std::lround(width)));
}

void ColumnHeaderCollection::Clear()
{
    m_view.rows().clearColumns();
}

int ColumnHeaderCollection::Count() const
{
    return m_view.rows().columnTotal();
}

QString ColumnHeaderCollection::Caption(int index) const
{
    return index >= 1 && index <= Count() ? m_view.rows().caption(index - 1) : QString();
}

int ColumnHeaderCollection::Width(int index) const
{
    return index >= 1 && index <= Count() ? m_view.header()->sectionSize(index - 1) : 0;
}

ListView::ListView(QWidget* parent)
    : QTreeView(parent)
    , m_model(new ListViewModel(this))
{
    setModel(m_model);
    setFont(TextMeasure::PlainFont(font()));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(0);
    header()->setDefaultSectionSize(0);
    header()->hide();
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) { emit ColumnClick(section + 1); });
    // A new order or number of rows is laid out only when the rows are
    // painted next; the view itself merely starts a timer for it. Asking for
    // that paint at once lets the next yield show the change, instead of the
    // yield after it, a whole echo of a trace later.
    const auto paintSoon = [this] { viewport()->update(); };
    connect(m_model, &QAbstractItemModel::layoutChanged, this, paintSoon);
    connect(m_model, &QAbstractItemModel::modelReset, this, paintSoon);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, paintSoon);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, paintSoon);
}

void ListView::SetReportView()
{
    header()->show();
}

void ListView::SetSorted(bool sorted)
{
    m_sorted = sorted;
    if (sorted)
        m_model->sortBy(m_sortKey, m_sortOrder == lvwDescending);
}

ListItem ListView::SelectedItem() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    return ListItem(m_model, selected.first().row());
}

void ListView::Refresh()
{
    m_model->flush();
    // Painted now, with its header and rows, and on the screen when this
    // returns: a handler run inside a yield of a trace shows its list before
    // the next echo blocks the window.
    PaintOnScreen(*this);
}

int ListView::fittedWidth(int column)
{
    // The cell's margins as the view draws them, besides the text itself.
    constexpr int padding = 12;
    if (!m_measure)
        m_measure.emplace(font());
    return std::min(m_model->widestText(column, *m_measure), std::numeric_limits<int>::max() - padding) + padding;
}

void ListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_measure.reset();
        const QFont plain = TextMeasure::PlainFont(font());
        if (!(plain == font()))
            setFont(plain); // comes back here once, plain
    }
    QTreeView::changeEvent(event);
}

intptr_t ListView::handleMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case LVM_SETCOLUMNWIDTH: {
        const int column = static_cast<int>(wParam);
        if (column < 0 || column >= m_model->columnTotal())
            return 0;
        const intptr_t width = lParam == LVSCW_AUTOSIZE ? fittedWidth(column) : lParam;
        // The header leaves a section as it is when asked for a width beyond
        // the largest it takes: a column fitted to one huge cell would stay
        // as it was, 0 wide after a load, for every row. It gets the largest
        // width instead.
        header()->resizeSection(column, static_cast<int>(std::clamp<intptr_t>(width, 0, header()->maximumSectionSize())));
        return 1;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return m_extendedStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const intptr_t previous = m_extendedStyle;
        const intptr_t mask = wParam == 0 ? ~intptr_t(0) : wParam;
        m_extendedStyle = (m_extendedStyle & ~mask) | (lParam & mask);
        const bool fullRow = m_extendedStyle & LVS_EX_FULLROWSELECT;
        setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        setAllColumnsShowFocus(fullRow);
        return previous;
    }
    default:
        return 0;
    }
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = vbLeftButton;
        break;
    case Qt::RightButton:
        button = vbRightButton;
        break;
    case Qt::MiddleButton:
        button = vbMiddleButton;
        break;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
    const QPoint at = event->position().toPoint();
    emit MouseUp(button, shift, at.x(), at.y());
}

intptr_t SendMessageA(HWND window, uint32_t message, intptr_t wParam, intptr_t lParam)
{
    return window ? window->handleMessage(message, wParam, lParam) : 0;
}

} // namespace platform
