// Text the user brings into an edit control (typed, pasted, dropped) is kept as GBK, and GBK lacks
// many characters: rare ideographs of the extensions, emoji, Hangul. The edits take such
// characters out as soon as they come in, so that what the control shows is what will be kept,
// and tell the user which ones went.
#pragma once

#include <QString>

class QTextDocument;

// Takes the characters GBK lacks out of text and answers them, each once, in the order they came.
// The cursor, when given, keeps its place in what is left.
QString AfxTakeOutUnkept(QString& text, int* pCursor = nullptr);
// The same for the characters of the document from..to, in one step of its undo history joined
// to the step before (the user's undo takes back the edit that brought them along with it). The
// document's own marks (paragraph ends, objects) stay.
QString AfxTakeOutUnkept(QTextDocument* doc, int from, int to);

// Tells the user, once the event in hand is over, that the characters were taken out; bName
// FALSE says it without naming them (a password).
void AfxTellUnkept(const QString& chars, bool bName = true);
