#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A small built-in directory of customer companies, standing in for company research on the
// web: what the demo calendar's customers are, who their people are and where their deals stand.
class CustomerDirectory
{
public:
    struct Contact
    {
        QString email;
        QString name;
        QString role;
    };
    struct Entry
    {
        QString domain;
        QString officialName;
        QString industry;
        QString overview;
        QString dealStatus;
        QStringList interests; // what the company's people tend to ask about
        QList<Contact> contacts;
    };

    // The entry of a domain (letter case ignored); nullptr for a company it does not know.
    static const Entry *find(const QString &domain);
    // The contact with this e-mail address (letter case ignored); nullptr when unknown.
    static const Contact *contact(const Entry &entry, const QString &email);
};
