#pragma once

#include "platform/ListViewModel.h"

#include <QTreeView>

#include <cstdint>

namespace platform {

class ListView;

// One row of a list, by its place. Like a position, it stays valid until
// rows are inserted, removed or sorted.
class ListItem {
public:
    ListItem() = default;
    ListItem(ListViewModel* model, int row)
        : m_model(model)
        , m_row(row)
    {
    }

    bool isNull() const { return m_model == nullptr; }
    int Index() const { return m_row + 1; } // 1-based, as the list counts
    QString Text() const { return m_model->cell(m_row, 0); }
    void SetText(const QString& text) { m_model->setCell(m_row, 0, text); }
    // Sub-item 1 is the second column, 2 the third.
    QString SubItems(int index) const;
    void SetSubItems(int index, const QString& text);

private:
    ListViewModel* m_model = nullptr;
    int m_row = -1;
};

// The rows of a list (1-based positions).
class ListItemCollection {
public:
    explicit ListItemCollection(ListView& view)
        : m_view(view)
    {
    }
    ListItem Add(const QString& text); // appended at the end
    ListItem Add(int index, const QString& text); // inserted at a position
    ListItem Item(int index) const;
    void Remove(int index);
    void Clear();
    int Count() const;

private:
    ListView& m_view;
};

// The columns of a list.
class ColumnHeaderCollection {
public:
    explicit ColumnHeaderCollection(ListView& view)
        : m_view(view)
    {
    }
    // Width in pixels; fractions are rounded to whole pixels.
    void Add(const QString& caption, double width);
    void Clear();
    int Count() const;
    QString Caption(int index) const; // 1-based
    int Width(int index) const; // 1-based

private:
    ListView& m_view;
};

using HWND = ListView*;

inline constexpr uint32_t LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr uint32_t LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr uint32_t LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
inline constexpr intptr_t LVSCW_AUTOSIZE = -1;
inline constexpr intptr_t LVS_EX_FULLROWSELECT = 0x20;

inline constexpr int lvwAscending = 0;
inline constexpr int lvwDescending = 1;

// Mouse button codes and shift states of the list's notifications.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

// A list view in report view: rows of texts under captioned columns, sorted
// on request by one column, with a selected row and the notifications of a
// column click and of a mouse-button release.
class ListView final : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    ListItemCollection ListItems() { return ListItemCollection(*this); }
    ColumnHeaderCollection ColumnHeaders() { return ColumnHeaderCollection(*this); }

    void SetReportView();

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    int SortKey() const { return m_sortKey; }
    void SetSortKey(int key) { m_sortKey = key; }
    int SortOrder() const { return m_sortOrder; }
    void SetSortOrder(int order) { m_sortOrder = order; }

    // The selected row, or a null item when none is selected.
    ListItem SelectedItem() const;

    HWND hWnd() { return this; }
    void Refresh();

    ListViewModel& rows() { return *m_model; }
    const ListViewModel& rows() const { return *m_model; }

    // The list's answer to the window messages the program sends it.
    intptr_t handleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);

    // The width that fits a column to the widest text among its cells.
    int fittedWidth(int column) const;

signals:
    void ColumnClick(int column); // 1-based position of the clicked column
    void MouseUp(int button, int shift, int x, int y);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ListViewModel* m_model;
    bool m_sorted = false;
    int m_sortKey = 0;
    int m_sortOrder = lvwAscending;
    intptr_t m_extendedStyle = 0;
};

// The program's one way to talk to a list's window.
intptr_t SendMessageA(HWND window, uint32_t message, intptr_t wParam, intptr_t lParam);

} // namespace platform
