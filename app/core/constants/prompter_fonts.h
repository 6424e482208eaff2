#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A font the prompter text can be set in: its name in the settings panel and the key stored as
// "fontFamilyValueChoice".
struct PrompterFontChoice {
    QString name;
    QString key;
};

class PrompterFonts {
public:
    // In the panel's order; the key "" is the theme's font.
    static const QList<PrompterFontChoice> &choices();
    // The families to render a key with, best first: the installed family of the key when
    // there is one, then the theme's CJK families (an unknown or missing font falls back to them).
    static QStringList families(const QString &key);
};
