// CSV files: address book exports of mail programs and web address books read as
// contacts, and a book written with one column per field.
#pragma once
#include <string>
#include <string_view>

#include "interchange/contact.h"
#include "store/side_file.h"
#include "store/entry_table.h"

// Reads a CSV file with a header row (RFC 4180 quoting; UTF-8 with or without a byte
// order mark, UTF-16 with one, else Windows-1252; comma, semicolon or tab between
// fields, whichever the header row holds most of). The columns are found by their header
// names as Google Contacts, Outlook and Thunderbird write them, and kov's own; other
// columns are ignored. A file with none of the columns kov knows fails, naming them.
read_result read_csv(std::string_view bytes);
// The same, each person handed on as their row is read; the failure (of the header row)
// comes before anyone is.
std::optional<read_failure> read_csv(std::string_view bytes, const read_handler& to);

// The book as CSV: a header row of kov's own column names, then one row per entry in
// table order, every field quoted and as stored, rows ended by CR LF. A cell a spreadsheet
// would take as a formula (it starts with "=", "+", "-", "@", a tab or a carriage return),
// and one starting with "'", gets a leading "'", which read_csv takes off again; a
// telephone number that is plainly one ("+" then digits, blanks and "()-./") does not.
std::string write_csv(const address_store& store);

// The book as contact importers read CSV: Google Contacts' column names (which Outlook and
// Thunderbird read too), with as many E-mail, Phone and Address groups as an entry needs,
// and the same guard against formulas. An entry whose card the side file keeps (one of a
// vCard file, a vdir or a CSV row) gives its card's own parts, with what kov changed put
// in: Name (FN), Given, Additional and Family Name, Name Prefix and Suffix (N), every
// EMAIL, TEL and ADR with Google's label from its types (Mobile, Work, Home, Work Fax, ...;
// "* " before the telephone and address kov shows, which come first), street, city,
// region, postal code and country each in its column, Organization 1 - Name and Title,
// and the card's categories in Group Membership. Other entries give their values as typed
// (without the stored trailing blank), the address lines as the street of one home address
// with the postal code of its own.
std::string write_contacts_csv(const address_store& store, const side_file* side = nullptr);
