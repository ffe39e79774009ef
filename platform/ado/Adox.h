// ADOX, the catalog side of ADO, as far as the system uses it: a Catalog on a connection, its
// Tables by name or index, and each table's Columns with type, size, precision, scale,
// attributes and the provider property "Autoincrement".
//
// Invariants:
//  1. The catalog reads the back-end when asked (tables when Tables is first read, columns when a
//     table's Columns is first read); it holds its connection by reference count.
//  2. Column types, sizes and nullability are those the recordsets of the same table report, so a
//     table looks the same through ADOX and through a query on both back-ends.
#pragma once

#include "platform/ado/Ado.h"

namespace ADOX {

enum ColumnAttributesEnum { adColFixed = 1, adColNullable = 2 };

class Column {
public:
    Column(const tv::ado::ColumnInfo& info, bool autoIncrement);
    _bstr_t GetName() const { return _bstr_t(m_info.name); }
    DataTypeEnum GetType() const { return m_info.type; }
    // adColNullable (2) when the column takes NULL; adColFixed (1) for fixed-width types.
    long GetAttributes() const;
    long GetDefinedSize() const { return m_info.definedSize; }
    BYTE GetPrecision() const { return m_info.precision; }
    BYTE GetNumericScale() const { return m_info.scale; }
    // Holds "Autoincrement" (VT_BOOL).
    PropertiesPtr GetProperties() const { return m_properties; }

private:
    tv::ado::ColumnInfo m_info;
    PropertiesPtr m_properties;
};
using ColumnPtr = ComPtr<Column>;

class Columns {
public:
    long GetCount() const { return static_cast<long>(m_items.size()); }
    // By name (any case) or index; adErrItemNotFound when absent.
    ColumnPtr GetItem(const _variant_t& index) const;
    void Add(ColumnPtr column) { m_items.push_back(std::move(column)); }

private:
    std::vector<ColumnPtr> m_items;
};
using ColumnsPtr = ComPtr<Columns>;

class Table {
public:
    Table(const _ConnectionPtr& connection, const QString& name, const QString& type) : m_connection(connection), m_name(name), m_type(type) {}
    _bstr_t GetName() const { return _bstr_t(m_name); }
    _bstr_t GetType() const { return _bstr_t(m_type); }
    // Reads the columns on first use; raises _com_error when the table cannot be read.
    ColumnsPtr GetColumns();

private:
    _ConnectionPtr m_connection;
    QString m_name;
    QString m_type;
    ColumnsPtr m_columns;
};
using TablePtr = ComPtr<Table>;

class Tables {
public:
    long GetCount() const { return static_cast<long>(m_items.size()); }
    // By name (any case, owner prefix "dbo." ignored) or index; adErrItemNotFound when absent.
    TablePtr GetItem(const _variant_t& index) const;
    void Add(TablePtr table) { m_items.push_back(std::move(table)); }

private:
    std::vector<TablePtr> m_items;
};
using TablesPtr = ComPtr<Tables>;

class _Catalog {
public:
    void PutActiveConnection(const _ConnectionPtr& connection);
    void PutRefActiveConnection(const _ConnectionPtr& connection) { PutActiveConnection(connection); }
    _ConnectionPtr GetActiveConnection() const { return m_connection; }
    // The tables and views of the connection's database; adErrInvalidConnection without an open
    // connection.
    TablesPtr GetTables();

private:
    _ConnectionPtr m_connection;
    TablesPtr m_tables;
};
using _CatalogPtr = ComPtr<_Catalog>;

} // namespace ADOX

namespace tv::ado {
// Whether `column` of `table` is an identity column on the connection's back-end. Raises
// _com_error when the connection is closed.
bool IsAutoIncrementColumn(_Connection& connection, const QString& table, const QString& column);
// The column names of `table`'s primary key, in key order (spelled as the back-end keeps them:
// compare them without regard to case); empty when the table has none or does not exist.
// Raises _com_error when the connection is closed.
QStringList PrimaryKeyColumns(_Connection& connection, const QString& table);
}
