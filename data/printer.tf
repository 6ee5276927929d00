{\rtf1\ansi\ansicpg1252\deff0
{\fonttbl{\f0\fswiss Helvetica;}{\f1\fmodern Courier;}}
{\info{\title Ostrail message}}
\paperw11906\paperh16838\margl1134\margr1134\margt1134\margb1134
\pard\plain\f0\fs20\qr Printed by Ostrail on @SYSTEMDATE:%d %B %Y at %H:%M@\par
\pard\plain\f0\fs20\b
$header
\pard\plain\f0\fs8\par
\pard\plain\f1\fs20
$Body
}
