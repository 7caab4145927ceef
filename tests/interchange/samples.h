// Address files as phones, mail programs and web address books write them, for the tests.
#pragma once
#include <string>

// An iPhone's vCard 3.0: several TEL and ADR, groups, a folded photo, a name with "@".
inline const std::string phone_vcard_3 =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Apple Inc.//iPhone OS 17.1//EN\r\n"
    "N:\xC5\x81ukasiewicz;Jan;;Dr.;\r\n"
    "FN:Dr. Jan \xC5\x81ukasiewicz\r\n"
    "ORG:Uniwersytet Warszawski;\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:jan@example.pl\r\n"
    "TEL;type=HOME;type=VOICE:+48 22 123 45 67\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:+48 601 234 567\r\n"
    "item1.ADR;type=WORK:;;Krakowskie Przedmie\xC5\x9B\x63ie 26/28;Warszawa;;00-927;Polska\r\n"
    "item1.X-ABADR:pl\r\n"
    "item2.ADR;type=HOME;type=pref:;;ul. D\xC5\x82uga 5\\nm. 12;Krak\xC3\xB3w;ma\xC5\x82opolskie;31-147;Polska\r\n"
    "item2.X-ABADR:pl\r\n"
    "NOTE:Met at the conference\\, 2019\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoH\r\n"
    " BwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMUFRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkU\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Doe@Work;John;;;\r\n"
    "FN:John Doe@Work\r\n"
    "TEL;type=WORK:555 0100\r\n"
    "ADR;type=WORK:;;1 Infinite Loop Building Number Four Suite 12;Cupertino;CA;95014;USA\r\n"
    "END:VCARD\r\n";

// A vCard 4.0 card: quoted parameters, PREF, a tel: URI, a LABEL holding a colon.
inline const std::string vcard_4 =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\r\n"
    "N:\xC3\x85ngstr\xC3\xB6m;Zo\xC3\xAB;;;\r\n"
    "TEL;VALUE=uri;TYPE=work:tel:+46-8-765-4321\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,home\";PREF=1:tel:+46-8-123-4567\r\n"
    "ADR;TYPE=work;LABEL=\"Storgatan 1\\nStockholm: Sweden\":;;Storgatan 1;Stockholm;;111 22;Sverige\r\n"
    "EMAIL:zoe@example.se\r\n"
    "END:VCARD\r\n";

// A vCard 2.1 card from an old phone: quoted-printable with soft line breaks, CHARSET,
// bare type words, a street longer than a line of the book.
inline const std::string vcard_21 =
    "BEGIN:VCARD\n"
    "VERSION:2.1\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\n"
    "TEL;WORK:+49 30 7654321\n"
    "TEL;CELL:+49 170 1234567\n"
    "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Stra=DFe des 17. Juni 135, Hinterhaus, dritter =\n"
    "Stock;Berlin;;10623;Deutschland\n"
    "END:VCARD\n";

// Google Contacts (CSV, UTF-8 with a byte order mark): numbered phone and address groups,
// a quoted address over several lines, the primary phone marked "*".
inline const std::string google_csv =
    "\xEF\xBB\xBF"
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,Name Prefix,"
    "Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization Department,Birthday,Notes,"
    "Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
    "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
    "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
    "Address 1 - Extended Address\r\n"
    "Fran\xC3\xA7ois,,Dupont,,,,M.,,,,,,,,,,* myContacts,* Home,francois@example.fr,Work,01 40 00 00 00,"
    "* Mobile,06 12 34 56 78 ::: 06 98 76 54 32,Home,\"12 rue de l'\xC3\x89glise\nParis 75004\nFrance\","
    "12 rue de l'\xC3\x89glise,Paris,,\xC3\x8Ele-de-France,75004,France,\r\n"
    "Anna,,\"Acme @ Home\",,,,,,,,,,,,,,* myContacts,,,,,,,,,,,,,,,\r\n";

// Outlook (CSV in Windows-1252, semicolons as a European Outlook writes them).
inline const std::string outlook_csv =
    "\"Title\";\"First Name\";\"Middle Name\";\"Last Name\";\"Suffix\";\"Company\";\"Department\";\"Job Title\";"
    "\"Business Street\";\"Business City\";\"Business Postal Code\";\"Home Street\";\"Home Street 2\";"
    "\"Home City\";\"Home State\";\"Home Postal Code\";\"Home Country/Region\";\"Business Phone\";"
    "\"Home Phone\";\"Mobile Phone\";\"E-mail Address\"\r\n"
    "\"Fru\";\"Birgitte\";\"\";\"S\xF8rensen\";\"\";\"Lego\";\"\";\"\";\"Aastvej 1\";\"Billund\";\"7190\";"
    "\"N\xF8rregade 7\";\"2. sal\";\"K\xF8\x62\x65nhavn\";\"\";\"1165\";\"Danmark\";\"+45 75 00 00 00\";"
    "\"+45 33 12 34 56\";\"\";\"birgitte@example.dk\"\r\n";

// Thunderbird (CSV, UTF-8 without a mark): a name with no spelling in code page 437.
inline const std::string thunderbird_csv =
    "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,"
    "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
    "Home ZipCode,Home Country,Work Address,Work Address 2,Work City,Work State,Work ZipCode,Work Country\r\n"
    "\xE5\xB0\x8F\xE6\x98\x8E,\xE7\x8E\x8B,\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E,,xm@example.cn,,,,,,,"
    "+86 10 1234 5678,,,,,,,\xE5\xBB\xBA\xE5\x9B\xBD\xE9\x97\xA8\xE5\xA4\x96\xE5\xA4\xA7\xE8\xA1\x97 1,,"
    "Beijing,,100022,China\r\n"
    "Ren\xC3\xA9\x65,O'Brien,Ren\xC3\xA9\x65 O'Brien,,renee@example.ie,,,01 234 5678,,,,,\"5 Main St, Apt 2\","
    ",Dublin,,D02 X285,Ireland,,,,,,\r\n";
