<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>DialogButtons</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ResultFacts</name>
    <message>
        <source>%1: 最新のため書き込みを省略 (%2)</source>
        <translation>%1: already current, not written (%2)</translation>
    </message>
    <message>
        <source>%1: 更新済み %2 → %3</source>
        <translation>%1: updated %2 → %3</translation>
    </message>
</context>
<context>
    <name>SerialDeviceListDlg</name>
    <message>
        <source>%1 のリンク</source>
        <translation>Link in %1</translation>
    </message>
    <message>
        <source>%1 (%2、リンクが優先)</source>
        <translation>%1 (%2, hidden by the link)</translation>
    </message>
    <message>
        <source>シリアルポート</source>
        <translation>Serial Ports</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>説明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>製造元</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>シリアル番号</source>
        <translation>Serial number</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>VK6ファームウェアアップデートツール</source>
        <translation>VK6 Firmware Update Tool</translation>
    </message>
</context>
<context>
    <name>TConfErrDlg</name>
    <message>
        <source>書き込みエラー時の設定</source>
        <translation>On Write Errors</translation>
    </message>
    <message>
        <source>再書き込みを行う</source>
        <translation>Re-write</translation>
    </message>
    <message>
        <source>書き込みに失敗した場合</source>
        <translation>If the write failed:</translation>
    </message>
    <message>
        <source>&#x3000;・上のチェックボックスにチェックをいれる</source>
        <translation>  - tick the box above</translation>
    </message>
    <message>
        <source>&#x3000;・R/Wの電源を入れ直す</source>
        <translation>  - switch the R/W off and on again</translation>
    </message>
    <message>
        <source>&#x3000;・再度書き込みを行う</source>
        <translation>  - write again</translation>
    </message>
    <message>
        <source>ベリファイに失敗した場合</source>
        <translation>If the verify failed:</translation>
    </message>
    <message>
        <source>&#x3000;・上のチェックボックスにチェックをいれない</source>
        <translation>  - leave the box above unticked</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TConfigDlg</name>
    <message>
        <source>環境設定</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>マイコン設定</source>
        <translation>Microcontroller</translation>
    </message>
    <message>
        <source>プログラム設定</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>マイコン</source>
        <translation>MCU</translation>
    </message>
    <message>
        <source>ROMサイズ</source>
        <translation>ROM size</translation>
    </message>
    <message>
        <source>入力周波数</source>
        <translation>Input clock</translation>
    </message>
    <message>
        <source>逓倍比１</source>
        <translation>Multiplier 1</translation>
    </message>
    <message>
        <source>逓倍比２</source>
        <translation>Multiplier 2</translation>
    </message>
    <message>
        <source>通信スピード</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>リセット後の待ち時間</source>
        <translation>Wait after reset</translation>
    </message>
    <message>
        <source>R/Wスピード</source>
        <translation>R/W speed</translation>
    </message>
    <message>
        <source>デバッグ用表示</source>
        <translation>Debug output</translation>
    </message>
    <message>
        <source>送信ログの表示</source>
        <translation>Log sent data</translation>
    </message>
    <message>
        <source>受信ログの表示</source>
        <translation>Log received data</translation>
    </message>
    <message>
        <source>デバッグ表示</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>初期化</source>
        <translation>Initialize</translation>
    </message>
    <message>
        <source>初期化（ScanMode&#x3000;M517PC）</source>
        <translation>Initialize (ScanMode M517PC)</translation>
    </message>
    <message>
        <source>User&#x3000;Bootモード時</source>
        <translation>In User Boot mode</translation>
    </message>
    <message>
        <source>最新のファームウェアなら書き込まない</source>
        <translation>Skip a module that is already up to date</translation>
    </message>
    <message>
        <source>ビットレートを自動で選ぶ（速い順に試す）</source>
        <translation>Choose the bit rate automatically (fastest first)</translation>
    </message>
    <message>
        <source>監査ログを記録する</source>
        <translation>Keep an audit trail</translation>
    </message>
</context>
<context>
    <name>TConfirm1Dlg</name>
    <message>
        <source>マイコンへの書き込み</source>
        <translation>Writing the Firmware</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TGuage1Dlg</name>
    <message>
        <source>変換実行中</source>
        <translation>Working</translation>
    </message>
</context>
<context>
    <name>TOpenCom1Dlg</name>
    <message>
        <source>ダイアログ</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>COMポート</source>
        <translation>COM port</translation>
    </message>
    <message>
        <source>ポートの確認...</source>
        <translation>Check Ports...</translation>
    </message>
    <message>
        <source>再書込み設定...</source>
        <translation>Re-write...</translation>
    </message>
    <message>
        <source>書込スピード</source>
        <translation>Write speed</translation>
    </message>
    <message>
        <source>シリアルポートのオープン［再書込みモード］</source>
        <translation>Open Serial Port [Re-write Mode]</translation>
    </message>
    <message>
        <source>シリアルポートのオープン</source>
        <translation>Open Serial Port</translation>
    </message>
</context>
<context>
    <name>TPortSetDlg</name>
    <message>
        <source>COMポートの設定</source>
        <translation>COM Port</translation>
    </message>
    <message>
        <source>ポートの確認...</source>
        <translation>Check Ports...</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TRXProgAppForm</name>
    <message>
        <source>コマンドチェック</source>
        <translation>Command Check</translation>
    </message>
    <message>
        <source>言語 (Language)</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ファイル関連のコマンド</source>
        <translation>File commands</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>終了|アプリケーションの終了</source>
        <translation>Exit|Exit the application</translation>
    </message>
    <message>
        <source>コマンド</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>ステータスリード</source>
        <translation>Read Status</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>Read Version</translation>
    </message>
    <message>
        <source>全イレーズ</source>
        <translation>Erase All</translation>
    </message>
    <message>
        <source>ステータスクリア</source>
        <translation>Clear Status</translation>
    </message>
    <message>
        <source>プログラムモードへ移行</source>
        <translation>Enter Program Mode</translation>
    </message>
    <message>
        <source>リスタート</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>CRC計算</source>
        <translation>Calculate CRC</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>環境設定...</source>
        <translation>Preferences...</translation>
    </message>
    <message>
        <source>COMポートの設定...</source>
        <translation>COM Port...</translation>
    </message>
    <message>
        <source>Romバージョン取得</source>
        <translation>Read ROM Version</translation>
    </message>
    <message>
        <source>Bootモードへ</source>
        <translation>Enter Boot Mode</translation>
    </message>
    <message>
        <source>初期化</source>
        <translation>Initialize</translation>
    </message>
    <message>
        <source>工場出荷時設定取得</source>
        <translation>Read Factory Settings</translation>
    </message>
    <message>
        <source>工場出荷時設定</source>
        <translation>Restore Factory Settings</translation>
    </message>
    <message>
        <source>パワー値の取得</source>
        <translation>Read Power Value</translation>
    </message>
    <message>
        <source>ファーム(&amp;E)</source>
        <translation>Firmwar&amp;e</translation>
    </message>
    <message>
        <source>アップデート</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>ファームアップデート</source>
        <translation>Update the firmware</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ヘルプトピック</source>
        <translation>Help topics</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>バージョン情報|プログラム情報，バージョン番号，著作権の表示</source>
        <translation>About|Program information, version number and copyright</translation>
    </message>
    <message>
        <source>クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>書込</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>VK6 ファームウェアアップデート</source>
        <translation>VK6 Firmware Update</translation>
    </message>
    <message>
        <source>アップデート中は終了できません。アップデートが終わるまでお待ちください。</source>
        <translation>The program cannot be closed during an update. Please wait until the update has finished.</translation>
    </message>
    <message>
        <source>監査ログを %1 に書き込めませんでした: %2</source>
        <translation>The audit trail could not be written to %1: %2</translation>
    </message>
    <message>
        <source>最新のファームウェアなら書き込まない</source>
        <translation>Skip a module that is already up to date</translation>
    </message>
    <message>
        <source>ビットレートを自動で選ぶ（速い順に試す）</source>
        <translation>Choose the bit rate automatically (fastest first)</translation>
    </message>
    <message>
        <source>監査ログを記録する</source>
        <translation>Keep an audit trail</translation>
    </message>
    <message>
        <source>生産ライン</source>
        <translation>Production line</translation>
    </message>
    <message>
        <source>監査ログの記録先: %1</source>
        <translation>The audit trail goes to %1</translation>
    </message>
    <message>
        <source>書き込んだページを読み出して照合する</source>
        <translation>Read back and compare every written page</translation>
    </message>
    <message>
        <source>アップデートを中止しました。R/Wには何も送信していません。</source>
        <translation>The update was not started; nothing was sent to the R/W.</translation>
    </message>
    <message>
        <source>監査ログ %1 に書き込めません: %2</source>
        <translation>The audit trail %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>EEPROMのバックアップ先 %1 に書き込めません: %2</source>
        <translation>The EEPROM backup folder %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>対応外のR/Wモジュールのため、アップデートできません（機種名: %1）。</source>
        <translation>This R/W module is not supported; it cannot be updated (model: %1).</translation>
    </message>
    <message>
        <source>再接続(&amp;R)...</source>
        <translation>&amp;Reconnect...</translation>
    </message>
    <message>
        <source>再接続|R/Wを探し直し、応答があればアップデートできるようにします</source>
        <translation>Reconnect|Look for the R/W again and allow the update once it answers</translation>
    </message>
    <message>
        <source>しばらくお待ちください</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>ブートプログラムで応答するR/Wを探しています...</source>
        <translation>Looking for an R/W that answers in its boot program...</translation>
    </message>
    <message>
        <source>%1 のR/Wモジュールはブートプログラムでのみ応答します。ファームウェアの書き込みが完了していません。</source>
        <translation>The R/W module on %1 answers only in its boot program: its firmware was not written completely.</translation>
    </message>
    <message>
        <source>%1 のR/Wモジュールはブートプログラムでのみ応答します。
ファームウェアの書き込みが完了していません。

再書き込みモードにして、%1 でアップデートを行いますか？</source>
        <translation>The R/W module on %1 answers only in its boot program.
Its firmware was not written completely.

Switch to re-write mode and update the module on %1?</translation>
    </message>
    <message>
        <source>（先にR/Wの電源を入れ直してください。）</source>
        <translation>(Turn the R/W off and on again first.)</translation>
    </message>
    <message>
        <source>R/Wの電源を入れ直してから、アップデートを行ってください。</source>
        <translation>Turn the R/W off and on again, then run the update.</translation>
    </message>
    <message>
        <source>監査ログの記録先...</source>
        <translation>Audit trail file...</translation>
    </message>
    <message>
        <source>ビットレートを固定する</source>
        <translation>Fix the bit rate</translation>
    </message>
    <message>
        <source>%1 bit/s</source>
        <translation>%1 bit/s</translation>
    </message>
    <message>
        <source>ビットレートを %1 bit/s に固定しました。</source>
        <translation>The bit rate is now fixed at %1 bit/s.</translation>
    </message>
    <message>
        <source>監査ログの記録先</source>
        <translation>Audit trail file</translation>
    </message>
    <message>
        <source>JSON Lines (*.jsonl);;すべてのファイル (*)</source>
        <translation>JSON Lines (*.jsonl);;All files (*)</translation>
    </message>
    <message>
        <source>ログの保存</source>
        <translation>Save the log</translation>
    </message>
    <message>
        <source>テキストファイル (*.txt);;すべてのファイル (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>ログを %1 に保存できませんでした。
%2</source>
        <translation>The log could not be saved to %1.
%2</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>保存...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>R/Wの検索を中止しました。R/Wは見つかっていません。</source>
        <translation>The search for the R/W was stopped. No R/W was found.</translation>
    </message>
    <message>
        <source>アップデート中は終了できません。
アップデートが終わるまでお待ちください。</source>
        <translation>The program cannot be closed during an update.
Please wait until the update has finished.</translation>
    </message>
    <message>
        <source>固定ビットレートも消去の前に回線を確かめる</source>
        <translation>Prove a fixed bit rate too before erasing</translation>
    </message>
</context>
</TS>
