// Resource, control, command and string IDs shared by the resource script and the code.
// The numbers are fixed: plug-ins and translated resource modules (".mui") rely on them.
#pragma once

// Resources
#define IDD_MAIN            1
// Dialog templates are numbered 1 to 10 in order; as the existing numbers are fixed, a new dialog
// takes a free number rather than shifting any of them.
#define IDD_CATEGORIES      2
#define IDD_LANGUAGES       3
#define IDD_DOWNLOAD        4
#define IDD_QUIZ            5
#define IDD_NEW_DATABASE    6
#define IDD_SPEECH          7
#define IDD_PROGRESS        8
#define IDD_BACKUPS         9
#define IDD_TEXT_IMPORT     10
// Menus, the icon and the exam page restart at 1. A resource ID is unique only within its resource
// type, so these cannot clash with the dialogs. Two IDs that share a number, such as IDR_MAIN_MENU
// and IDR_EXAM_PAGE, must therefore be of different types.
#define IDR_MAIN_MENU       1
#define IDR_LIST_MENU       2
#define IDI_PROGRAM         1
#define IDR_EXAM_PAGE       1

// Strings
#define IDS_TITLE_FORMAT    1
// String resources are stored in blocks of sixteen consecutive IDs, so these numbers also decide
// which block each string lands in.
#define IDS_FILTER_XML      2
#define IDS_FILTER_HTML     3
#define IDS_FILTER_DB       4
#define IDS_QUIZ_TITLE      5
#define IDS_DB_REFUSED      6
#define IDS_CONFIRM_DELETE  7
#define IDS_NOT_STORED      8
#define IDS_NOT_A_STORE     9
#define IDS_NOT_EXPORTED    10
#define IDS_NOT_IMPORTED    11
#define IDS_REVIEW_TITLE    12
#define IDS_NOTHING_DUE     13
// No string here has 14, 15 or 17 to 29. New strings can take such free numbers, while every
// existing string keeps its own.
#define IDS_NOT_FOUND       16
#define IDS_NO_REVIEW_PAIRS 30
#define IDS_NOT_RATED       31
#define IDS_REVIEW_UNREAD   32
#define IDS_STORE_BUSY      33
#define IDS_STORE_FULL      34
#define IDS_STORE_READ_ONLY 35
#define IDS_STORE_DAMAGED   36
#define IDS_STORE_NOT_WRITTEN 37
#define IDS_STORE_NOT_READ  38
#define IDS_ROWS_NOT_CHANGED 39
#define IDS_LIST_NOT_READ   40
#define IDS_PAIR_CHANGED    41
#define IDS_RECORD_NOT_STORED 42
#define IDS_NOT_SWAPPED     43
#define IDS_RECORDS_NOT_READ 44
#define IDS_PROGRESS_NOT_READ 45
#define IDS_REVIEW_FOREIGN_TABLES 46
#define IDS_NEW_PAIRS_USED_UP 47
#define IDS_GENERAL_CATEGORY 48
#define IDS_NO_CATEGORY     49
#define IDS_PAIR_EXISTS     50
#define IDS_NOT_TRANSLATED  51
#define IDS_ENTRY_INCOMPLETE 52
#define IDS_IMPORT_SUMMARY  53
#define IDS_NOT_A_WORKBOOK  54
#define IDS_DELETE_ONE      55
#define IDS_DELETE_SEVERAL  56
#define IDS_COLUMN_PHRASE   57
#define IDS_COLUMN_TRANSLATION 58
#define IDS_COLUMN_CATEGORY 59
#define IDS_COLUMN_CODE     60
#define IDS_COLUMN_NAME     61
#define IDS_EXPORTED        62
#define IDS_DOWNLOAD_SUMMARY 63
#define IDS_BACKING_UP      64
#define IDS_RESTORING       65
#define IDS_BACKUP_FAILED   66
#define IDS_BACKUP_NOT_MADE 67
#define IDS_BACKUP_UNREADABLE 68
#define IDS_NOT_RESTORED    69
#define IDS_RESTORE_CONFIRM 70
#define IDS_COLUMN_TIME     71
#define IDS_COLUMN_PAIRS    72
#define IDS_COLUMN_SIZE     73
#define IDS_FILTER_TEXT     74
#define IDS_FILTER_TEXT_SAVE 75
#define IDS_TEXT_SUMMARY    76
#define IDS_TEXT_EMPTY      77
#define IDS_TEXT_NOT_TEXT   78
#define IDS_TEXT_UNTERMINATED 79
#define IDS_TEXT_TOO_LONG   80
#define IDS_TEXT_UNREADABLE 81
#define IDS_IMPORTING       82
// The five separator names take the consecutive IDs 83 to 87.
#define IDS_SEPARATOR_TAB   83
#define IDS_SEPARATOR_COMMA 84
#define IDS_SEPARATOR_SEMICOLON 85
#define IDS_SEPARATOR_PIPE  86
#define IDS_SEPARATOR_SPACE 87
#define IDS_NO_COLUMN       88
#define IDS_TEXT_FIRST_UNUSABLE 89
#define IDS_MERGE_SUMMARY   90
#define IDS_MERGE_SAME      91
#define IDS_NOT_MERGED      92
#define IDS_MERGING         93
#define IDS_LANGUAGE_CHANGED 94
#define IDS_WEIGHTS_DEFAULT 95
#define IDS_WEIGHTS_FITTED  96
#define IDS_FIT_RUNNING     97
#define IDS_FIT_STOP        98
#define IDS_FIT_TOO_LITTLE  99
#define IDS_FIT_RESULT      100
#define IDS_FIT_DEFAULTS_ASK 101
#define IDS_LANGUAGE_SET_BY_MODULE 102
#define IDS_TEXT_NO_LANGUAGES 103
#define IDS_TEXT_SAME_COLUMNS 104
#define IDS_MERGE_LEFT      105
// After IDS_MERGE_LEFT at 105 the numbers jump to 140, so 106 to 139 are free.
#define IDS_WEIGHTS_UNREADABLE 140
#define IDS_STORE_WAITING   141
#define IDS_SELECTORS_NOT_READ 142
#define IDS_DB_NOT_CREATED  143
#define IDS_QUIZ_UNREAD     144
#define IDS_DOWNLOAD_NOT_STARTED 145
#define IDS_BACKUP_ASK      146
#define IDS_IMPORT_NOT_STARTED 147
#define IDS_DOWNLOAD_UNREAD 148

// Main window controls
#define IDC_CATEGORY        10
#define IDC_TARGET_LANGUAGE 11
#define IDC_PHRASE_LIST     12
#define IDC_SOURCE_LANGUAGE 13
// Control IDs only need to be unique among one parent's children. That is why the same numbers
// (10, 11, 12, 20, 21, 30, 31) recur in the dialogs below.
#define IDC_PHRASE          20
#define IDC_TRANSLATION     21
#define IDC_ADD             30
#define IDC_UPDATE          31

// Main menu commands
#define IDM_CATEGORY_SETTINGS   100
// Menu commands start at 100, above every main window control ID (10 to 31); 104 and 111 are not
// used.
#define IDM_LANGUAGE_SETTINGS   101
#define IDM_DOWNLOAD_VOICES     102
#define IDM_EXPORT_WORKBOOK     103
#define IDM_OPEN_DATABASE       105
#define IDM_IMPORT_WORKBOOK     106
#define IDM_QUIZ                107
#define IDM_IMPORT_TEXT         108
#define IDM_EXPORT_TEXT         109
#define IDM_EXPORT_CATEGORY     110
#define IDM_EXAM_CATEGORY       112
#define IDM_QUIZ_REVERSE        113
#define IDM_NEW_DATABASE        114
#define IDM_SPEECH_SETTINGS     115
#define IDM_EXAM_PER_CATEGORY   116
#define IDM_EXAM_ALL            117
#define IDM_SWAP_CATEGORY       118
#define IDM_SWAP_ALL            119
#define IDM_REVIEW              120
#define IDM_PROGRESS            121
#define IDM_FIND                122
#define IDM_FIND_NEXT           123
#define IDM_BACKUPS             124
#define IDM_MERGE_STORE         125
#define IDM_INTERFACE_LANGUAGE  126
// Each of these ranges holds 50 IDs, first and last included (200 to 249 and 400 to 449), and no
// single menu command above falls inside either.
#define IDM_DATABASE_FIRST      200
#define IDM_DATABASE_LAST       249
#define IDM_PLUGIN_FIRST        400
#define IDM_PLUGIN_LAST         449

// Phrase list context menu commands
#define IDM_LIST_DELETE     10
#define IDM_LIST_MOVE       11
#define IDM_LIST_COPY       12

// Category and language settings dialogs
#define IDC_SETTINGS_LIST   12
// The settings dialogs reuse the main window's numbers for their list, first, second, add and
// update controls: 12, 20, 21, 30 and 31.
#define IDC_SETTINGS_FIRST  20
#define IDC_SETTINGS_SECOND 21
#define IDC_SETTINGS_ADD    30
#define IDC_SETTINGS_UPDATE 31

// Quiz window: the template controls of one row
#define IDC_QUIZ_LABEL      10
// The kinds of row control start 500 apart, at 10, 510, 1010, 1510 and 2010, leaving 500 IDs to
// each kind.
#define IDC_QUIZ_BOX        510
#define IDC_QUIZ_SHOW       1010
#define IDC_QUIZ_SPEAK      1510
#define IDC_QUIZ_ANSWER     2010

// Bulk download dialog
#define IDC_DOWNLOAD_TEXT       10
#define IDC_DOWNLOAD_COUNTER    11
#define IDC_DOWNLOAD_PROGRESS   12

// Speech settings dialog: the radio button of engine value n is IDC_ENGINE_FIRST + n
#define IDC_ENGINE_FIRST    20
// IDC_ENGINE_FIRST + n runs from 20 to 23, so engine values 0 to 3 have buttons. IDC_SPEECH_OK and
// IDC_VOICE lie outside that range.
#define IDC_ENGINE_LAST     23
#define IDC_VOICE           30
#define IDC_SPEECH_OK       11

// New database dialog
#define IDC_NEW_DB_NAME     10
#define IDC_NEW_DB_OK       11

// Progress dialog
#define IDC_PROGRESS_NEW        10
#define IDC_PROGRESS_LEARNING   11
#define IDC_PROGRESS_MATURE     12
#define IDC_PROGRESS_DUE        13
#define IDC_PROGRESS_RATED      14
#define IDC_PROGRESS_RETENTION  15
#define IDC_PROGRESS_CHART      20
#define IDC_PROGRESS_FIT        30
// 32 is not used between IDC_PROGRESS_DEFAULTS and IDC_PROGRESS_WEIGHTS.
#define IDC_PROGRESS_DEFAULTS   31
#define IDC_PROGRESS_WEIGHTS    33

// Backups dialog controls
#define IDC_BACKUP_LIST         10
#define IDC_BACKUP_NOW          11
#define IDC_BACKUP_RESTORE      12
#define IDC_BACKUP_FOLDER       13

// Text import dialog controls
#define IDC_TEXT_ENCODING       11
#define IDC_TEXT_SEPARATOR      20
// The text import controls leave 10, 12 to 19 and 27 to 29 unused.
#define IDC_TEXT_HEADINGS       21
#define IDC_TEXT_SOURCE_COLUMN  22
#define IDC_TEXT_TARGET_COLUMN  23
#define IDC_TEXT_CATEGORY_COLUMN 24
#define IDC_TEXT_CATEGORY       25
#define IDC_TEXT_SKIP_HELD      26
#define IDC_TEXT_PREVIEW        30
