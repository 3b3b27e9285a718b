#pragma once
// The stream between the batch move and its source reader, a process of its own that reads
// an ODBC data source: a driver that fails there ends only the reader, never the program.
//
// The request, on the reader's standard input: the connection (a data source name or an ODBC
// connection string), the user, the password and the table name. The answer, on its standard
// output: frames of a tag and its values, written with QDataStream.
#include <QDataStream>

namespace data::sourcestream {

constexpr QDataStream::Version version = QDataStream::Qt_6_4;

enum Tag : quint8 {
    Table = 'T', // QString: the table as the source's catalogue names it; qint32: its columns
    Row = 'R',   // QVariantList: the row's values, as many as the table has columns
    End = 'D',   // every row was sent
    Error = 'E', // qint32: a Failure; QString: the driver's text
};

enum Failure : qint32 {
    CannotConnect = 1,
    NoSuchTable = 2, // the catalogue lists no table of that name
    CannotRead = 3,
};

} // namespace data::sourcestream
