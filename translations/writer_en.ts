<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>BootDecoders</name>
    <message>
        <source>デバイス選択待ち</source>
        <translation>Waiting for device selection</translation>
    </message>
    <message>
        <source>クロックモード選択待ち</source>
        <translation>Waiting for clock mode selection</translation>
    </message>
    <message>
        <source>ビットレート選択待ち</source>
        <translation>Waiting for bit rate selection</translation>
    </message>
    <message>
        <source>書き込み消去ホストコマンド待ち状態への遷移待ち（ビットレート選択完了）</source>
        <translation>Waiting for the transition to program/erase command wait (bit rate selected)</translation>
    </message>
    <message>
        <source>ユーザ領域の消去中/ユーザブート領域の消去中</source>
        <translation>Erasing the user area/user boot area</translation>
    </message>
    <message>
        <source>書き込み消去ホストコマンド待ち</source>
        <translation>Waiting for a program/erase command</translation>
    </message>
    <message>
        <source>書き込みデータ受信待ち</source>
        <translation>Waiting for program data</translation>
    </message>
    <message>
        <source>消去ブロック指定待ち</source>
        <translation>Waiting for the block to erase</translation>
    </message>
    <message>
        <source>エラーなし</source>
        <translation>No error</translation>
    </message>
    <message>
        <source>サムチェックエラー</source>
        <translation>Checksum error</translation>
    </message>
    <message>
        <source>デバイスコード不一致エラー</source>
        <translation>Device code mismatch</translation>
    </message>
    <message>
        <source>クロックモード不一致エラー</source>
        <translation>Clock mode mismatch</translation>
    </message>
    <message>
        <source>ビットレート選択不可エラー</source>
        <translation>Bit rate not selectable</translation>
    </message>
    <message>
        <source>入力周波数エラー</source>
        <translation>Input frequency error</translation>
    </message>
    <message>
        <source>逓倍比エラー</source>
        <translation>Multiplication ratio error</translation>
    </message>
    <message>
        <source>動作周波数エラー</source>
        <translation>Operating frequency error</translation>
    </message>
    <message>
        <source>ブロック番号エラー</source>
        <translation>Block number error</translation>
    </message>
    <message>
        <source>アドレスエラー</source>
        <translation>Address error</translation>
    </message>
    <message>
        <source>データ長エラー</source>
        <translation>Data length error</translation>
    </message>
    <message>
        <source>消去エラー</source>
        <translation>Erase error</translation>
    </message>
    <message>
        <source>未消去エラー</source>
        <translation>Area not erased</translation>
    </message>
    <message>
        <source>書き込みエラー</source>
        <translation>Programming error</translation>
    </message>
    <message>
        <source>選択処理エラー</source>
        <translation>Selection error</translation>
    </message>
    <message>
        <source>コマンドエラー</source>
        <translation>Command error</translation>
    </message>
    <message>
        <source>ビットレート合わせ込み確認エラー</source>
        <translation>Bit rate matching confirmation error</translation>
    </message>
    <message>
        <source>エラーコード: %1</source>
        <translation>Error code: %1</translation>
    </message>
    <message>
        <source>デバイス数: %1</source>
        <translation>Devices: %1</translation>
    </message>
    <message>
        <source>文字数: %1</source>
        <translation>Characters: %1</translation>
    </message>
    <message>
        <source>デバイスコード: %1</source>
        <translation>Device code: %1</translation>
    </message>
    <message>
        <source>品名: %1</source>
        <translation>Product name: %1</translation>
    </message>
    <message>
        <source>クロック数: %1</source>
        <translation>Clocks: %1</translation>
    </message>
    <message>
        <source>逓倍比種類: %1</source>
        <translation>Multiplication ratios: %1</translation>
    </message>
    <message>
        <source>逓倍比: %1</source>
        <translation>Multiplication ratio: %1</translation>
    </message>
    <message>
        <source>最小周波数: %1MHz</source>
        <translation>Minimum frequency: %1 MHz</translation>
    </message>
    <message>
        <source>最大周波数: %1MHz</source>
        <translation>Maximum frequency: %1 MHz</translation>
    </message>
    <message>
        <source>領域数: %1</source>
        <translation>Areas: %1</translation>
    </message>
    <message>
        <source>領域先頭アドレス: 0x%1</source>
        <translation>Area start address: 0x%1</translation>
    </message>
    <message>
        <source>領域最終アドレス: 0x%1</source>
        <translation>Area end address: 0x%1</translation>
    </message>
    <message>
        <source>書き込みサイズ: %1</source>
        <translation>Programming size: %1</translation>
    </message>
    <message>
        <source>データ領域あり</source>
        <translation>Data area present</translation>
    </message>
    <message>
        <source>データ領域なし</source>
        <translation>No data area</translation>
    </message>
    <message>
        <source>データ領域先頭アドレス: 0x%1</source>
        <translation>Data area start address: 0x%1</translation>
    </message>
    <message>
        <source>データ領域最終アドレス: 0x%1</source>
        <translation>Data area end address: 0x%1</translation>
    </message>
    <message>
        <source>ステータス: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>エラー: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>サムチェック: 0x%1</source>
        <translation>Checksum: 0x%1</translation>
    </message>
    <message>
        <source>クロックモード: %1</source>
        <translation>Clock mode: %1</translation>
    </message>
    <message>
        <source>アンロック状態</source>
        <translation>Unlocked</translation>
    </message>
    <message>
        <source>ロック状態</source>
        <translation>Locked</translation>
    </message>
</context>
<context>
    <name>BootMenu</name>
    <message>
        <source>ビットレート合わせ込み</source>
        <translation>Bit rate matching</translation>
    </message>
    <message>
        <source>サポートデバイス問い合わせ </source>
        <translation>Supported device inquiry</translation>
    </message>
    <message>
        <source>デバイス選択</source>
        <translation>Device selection</translation>
    </message>
    <message>
        <source>クロックモード問い合わせ </source>
        <translation>Clock mode inquiry</translation>
    </message>
    <message>
        <source>クロックモード選択</source>
        <translation>Clock mode selection</translation>
    </message>
    <message>
        <source>逓倍比問い合わせ</source>
        <translation>Multiplication ratio inquiry</translation>
    </message>
    <message>
        <source>動作周波数問い合わせ</source>
        <translation>Operating frequency inquiry</translation>
    </message>
    <message>
        <source>新ビットレート選択</source>
        <translation>New bit rate selection</translation>
    </message>
    <message>
        <source>ユーザブート領域情報問い合わせ</source>
        <translation>User boot area information inquiry</translation>
    </message>
    <message>
        <source>ユーザ領域情報問い合わせ ユーザ領域の個数</source>
        <translation>User area information inquiry (number of user areas)</translation>
    </message>
    <message>
        <source>データ領域有無問い合わせ</source>
        <translation>Data area availability inquiry</translation>
    </message>
    <message>
        <source>データ領域情報問い合わせ</source>
        <translation>Data area information inquiry</translation>
    </message>
    <message>
        <source>消去ブロック情報問い合わせ</source>
        <translation>Erase block information inquiry</translation>
    </message>
    <message>
        <source>// 書き込みサイズ問い合わせ</source>
        <translation>// Programming size inquiry</translation>
    </message>
    <message>
        <source>書き込み消去ステータス遷移</source>
        <translation>Program/erase state transition</translation>
    </message>
    <message>
        <source>ブートプログラムステータス問い合わせ</source>
        <translation>Boot program status inquiry</translation>
    </message>
    <message>
        <source>ユーザ領域書き込み選択</source>
        <translation>User area programming selection</translation>
    </message>
    <message>
        <source>ユーザブート領域書き込み選択</source>
        <translation>User boot area programming selection</translation>
    </message>
    <message>
        <source>256バイト書き込み</source>
        <translation>256-byte programming</translation>
    </message>
    <message>
        <source>消去選択</source>
        <translation>Erase selection</translation>
    </message>
    <message>
        <source>ブロック消去</source>
        <translation>Block erase</translation>
    </message>
    <message>
        <source>メモリリード</source>
        <translation>Memory read</translation>
    </message>
    <message>
        <source>ユーザ領域ブランクチェック</source>
        <translation>User area blank check</translation>
    </message>
    <message>
        <source>ユーザブート領域ブランクチェック</source>
        <translation>User boot area blank check</translation>
    </message>
    <message>
        <source>ユーザブート領域サムチェック</source>
        <translation>User boot area checksum</translation>
    </message>
    <message>
        <source>ユーザ領域サムチェック</source>
        <translation>User area checksum</translation>
    </message>
    <message>
        <source>データ領域チェックサム</source>
        <translation>Data area checksum</translation>
    </message>
    <message>
        <source>リードロックビットステータス</source>
        <translation>Read lock bit status</translation>
    </message>
    <message>
        <source>ロックビットプログラム</source>
        <translation>Lock bit program</translation>
    </message>
    <message>
        <source>ロックビット有効</source>
        <translation>Lock bit enable</translation>
    </message>
    <message>
        <source>ロックビット無効</source>
        <translation>Lock bit disable</translation>
    </message>
    <message>
        <source>ID コードチェック</source>
        <translation>ID code check</translation>
    </message>
</context>
<context>
    <name>FailureAdvice</name>
    <message>
        <source>R/Wの電源を入れ直してください。</source>
        <translation>Turn the R/W off and on again.</translation>
    </message>
    <message>
        <source>その後、再書込みを行ってください: %1</source>
        <translation>Then run the update again in re-write mode: %1</translation>
    </message>
    <message>
        <source>その後、もう一度書き込みを行ってください: %1</source>
        <translation>Then run the update again: %1</translation>
    </message>
    <message>
        <source>書き込みとベリファイは正常に終了しています。</source>
        <translation>Writing and verifying completed successfully.</translation>
    </message>
    <message>
        <source>R/Wの電源を入れ直し、起動を確認してください: %1</source>
        <translation>Turn the R/W off and on again and check that it starts: %1</translation>
    </message>
    <message>
        <source>R/Wの接続、設定を確認してください。</source>
        <translation>Check the R/W&apos;s connection and settings.</translation>
    </message>
    <message>
        <source>その後、より低いビットレートを --bitrate に指定して書き込みを行ってください。</source>
        <translation>Then run the update again with a lower bit rate given with --bitrate.</translation>
    </message>
    <message>
        <source>ポートは他のプログラムが使用中です。そのプログラム（別に起動したこのツールを含む）を終了するか、別のポートを指定してください。</source>
        <translation>Another program holds the port. Close that program (another run of this tool included) or name another port.</translation>
    </message>
</context>
<context>
    <name>FrameValues</name>
    <message>
        <source>入力周波数</source>
        <translation>Input frequency</translation>
    </message>
    <message>
        <source>通信スピード</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>逓倍比１</source>
        <translation>Multiplication ratio 1</translation>
    </message>
    <message>
        <source>逓倍比２</source>
        <translation>Multiplication ratio 2</translation>
    </message>
    <message>
        <source>%1 %2%3 は範囲外です（%4～%5%3）</source>
        <translation>%1 %2%3 is out of range (%4 to %5%3)</translation>
    </message>
</context>
<context>
    <name>ImageChecks</name>
    <message>
        <source>ＲＯＭデータがありません。読み込んでから再実行してください</source>
        <translation>No ROM data. Load a file and try again.</translation>
    </message>
    <message>
        <source>ＲＯＭデータの範囲(%1)とＲＯＭサイズの設定(%2)が一致しません。ＲＯＭデータを読み込み直してから再実行してください</source>
        <translation>The ROM data range (%1) does not match the ROM size setting (%2). Load the ROM data again and retry.</translation>
    </message>
    <message>
        <source>ＲＯＭデータに書き込むデータがありません(%1が全てFFh)。ＲＯＭデータを確認してから再実行してください</source>
        <translation>The ROM data has nothing to write (%1 is all FFh). Check the ROM data and try again.</translation>
    </message>
    <message>
        <source>ファイルに書き込むデータがありません。ファイルを確認してから再実行してください</source>
        <translation>The file has no data to write. Check the file and try again.</translation>
    </message>
    <message>
        <source>ファイルにデータがありません。ＲＯＭデータは全て組み込みのＲＯＭデータです</source>
        <translation>The file holds no data. The whole ROM image is the built-in ROM data.</translation>
    </message>
    <message>
        <source>ファイルにデータがありません。ＲＯＭデータは全て前に読み込んだファイルのデータです</source>
        <translation>The file holds no data. The whole ROM image is the previously loaded file&apos;s data.</translation>
    </message>
    <message>
        <source>ファイルにデータがありません。ＲＯＭデータは全て消去状態(FFh)です</source>
        <translation>The file holds no data. The whole ROM image is erased (FFh).</translation>
    </message>
    <message>
        <source>ファイルから%1バイト読み込みました。残りは組み込みのＲＯＭデータです</source>
        <translation>Read %1 bytes from the file. The rest is the built-in ROM data.</translation>
    </message>
    <message>
        <source>ファイルから%1バイト読み込みました。残りは前に読み込んだファイルのデータです</source>
        <translation>Read %1 bytes from the file. The rest comes from the previously loaded file.</translation>
    </message>
    <message>
        <source>ファイルから%1バイト読み込みました。残りは消去状態(FFh)です</source>
        <translation>Read %1 bytes from the file. The rest is erased (FFh).</translation>
    </message>
    <message>
        <source>%1行目: チェックサムが一致しません</source>
        <translation>Line %1: checksum mismatch</translation>
    </message>
    <message>
        <source>%1行目: アドレス %2 がＲＯＭの範囲(%3)の外です</source>
        <translation>Line %1: address %2 is outside the ROM range (%3)</translation>
    </message>
    <message>
        <source>読み込めるのは .HEX と .MOT のファイルだけです</source>
        <translation>Only .HEX and .MOT files can be loaded</translation>
    </message>
    <message>
        <source>ＲＯＭサイズの設定(%1)はこのＣＰＵの消去ブロックに合いません。ＣＰＵとＲＯＭサイズの設定を確認してから再実行してください</source>
        <translation>The ROM size setting (%1) does not fit this CPU&apos;s erase blocks. Check the CPU and ROM size settings, then try again</translation>
    </message>
    <message>
        <source>書き込むページが消去する範囲の外にあります(%1)。書き込みを中止しました</source>
        <translation>A page to write lies outside the erased range (%1). The update was not started</translation>
    </message>
    <message>
        <source>ファイルにレコードがありません(終了レコード %1 もありません)</source>
        <translation>The file holds no record, not even the end record (%1)</translation>
    </message>
    <message>
        <source>%1行目でファイルが終わっています。終了レコード(%2)がありません</source>
        <translation>Line %1: the file ends here without its end record (%2); it is cut short</translation>
    </message>
    <message>
        <source>%1行目: 終了レコードの後にレコードがあります</source>
        <translation>Line %1: a record after the end record</translation>
    </message>
    <message>
        <source>%1行目: 行が S とレコードタイプ(0～9)で始まっていません</source>
        <translation>Line %1: the line does not start with S and a record type 0-9</translation>
    </message>
    <message>
        <source>%1行目: 行が : で始まっていません</source>
        <translation>Line %1: the line does not start with &apos;:&apos;</translation>
    </message>
    <message>
        <source>%1行目%2文字目: %3 は16進数字ではありません</source>
        <translation>Line %1, character %2: %3 is not a hexadecimal digit</translation>
    </message>
    <message>
        <source>%1行目: バイト数の前で行が切れています</source>
        <translation>Line %1: the line ends before its byte count</translation>
    </message>
    <message>
        <source>%1行目: バイト数では%2文字のはずが%3文字です(行が切れているか、つながっています)</source>
        <translation>Line %1: the byte count makes %2 characters but the line has %3 (a cut or joined line)</translation>
    </message>
    <message>
        <source>%1行目: バイト数 %2 はレコードタイプ %3 に合いません</source>
        <translation>Line %1: a byte count of %2 does not fit record type %3</translation>
    </message>
    <message>
        <source>%1行目: レコード数は%2ですが、その前のデータレコードは%3個です</source>
        <translation>Line %1: the record count is %2; the data records before it number %3</translation>
    </message>
</context>
<context>
    <name>LinkFailure</name>
    <message>
        <source>ビットレート合わせ込み</source>
        <translation>bit-rate matching</translation>
    </message>
    <message>
        <source>0x00 を %1 回送ってもビットレート合わせ込みの応答がありません</source>
        <translation>no answer to bit-rate matching after %1 zeros</translation>
    </message>
    <message>
        <source>ビットレート合わせ込み確認 (0x55)</source>
        <translation>bit-rate matching confirmation (0x55)</translation>
    </message>
    <message>
        <source>%1 の応答が %2 バイトを予告しました (どの応答よりも長い)</source>
        <translation>%1 announced %2 bytes, more than any reply holds</translation>
    </message>
    <message>
        <source>%1 の応答のチェックサムが合いません</source>
        <translation>the reply to %1 has a wrong checksum</translation>
    </message>
    <message>
        <source>%1 は他のプロセスが使用中です。</source>
        <translation>%1 is in use by another process.</translation>
    </message>
    <message>
        <source>%1 はプロセス %2 が使用中です。</source>
        <translation>%1 is in use by process %2.</translation>
    </message>
    <message>
        <source>%1 はプロセス %2 (%3) が使用中です。</source>
        <translation>%1 is in use by process %2 (%3).</translation>
    </message>
    <message>
        <source>%1 をロックできません: %2。</source>
        <translation>%1 cannot be locked: %2.</translation>
    </message>
    <message>
        <source>EEPROMのバックアップを %1 に書き込めませんでした</source>
        <translation>the EEPROM backup could not be written to %1</translation>
    </message>
    <message>
        <source>EEPROMから書き込んだ内容が読み出せません</source>
        <translation>the EEPROM does not read back what was written to it</translation>
    </message>
    <message>
        <source>バックアップの工場データがモジュールのものとバイト %1 で異なります (ワード %2: バックアップ 0x%3、モジュール 0x%4)。別のモジュールのバックアップです。何も書き込んでいません</source>
        <translation>the backup&apos;s factory data differ from the module&apos;s at byte %1 (word %2: 0x%3 in the backup, 0x%4 in the module): it is another module&apos;s backup; nothing was written</translation>
    </message>
    <message>
        <source>新ビットレート確認</source>
        <translation>new bit-rate confirmation</translation>
    </message>
    <message>
        <source>デバイス選択</source>
        <translation>device selection</translation>
    </message>
    <message>
        <source>クロックモード選択</source>
        <translation>clock-mode selection</translation>
    </message>
    <message>
        <source>サポートデバイス問い合わせ</source>
        <translation>supported-device inquiry</translation>
    </message>
    <message>
        <source>クロックモード問い合わせ</source>
        <translation>clock-mode inquiry</translation>
    </message>
    <message>
        <source>逓倍比問い合わせ</source>
        <translation>multiplication-ratio inquiry</translation>
    </message>
    <message>
        <source>動作周波数問い合わせ</source>
        <translation>operating-frequency inquiry</translation>
    </message>
    <message>
        <source>ユーザブート領域情報問い合わせ</source>
        <translation>user-boot-area inquiry</translation>
    </message>
    <message>
        <source>ユーザ領域情報問い合わせ</source>
        <translation>user-area inquiry</translation>
    </message>
    <message>
        <source>消去ブロック情報問い合わせ</source>
        <translation>erase-block inquiry</translation>
    </message>
    <message>
        <source>書き込みサイズ問い合わせ</source>
        <translation>programming-size inquiry</translation>
    </message>
    <message>
        <source>データ領域有無問い合わせ</source>
        <translation>data-area availability inquiry</translation>
    </message>
    <message>
        <source>データ領域情報問い合わせ</source>
        <translation>data-area inquiry</translation>
    </message>
    <message>
        <source>新ビットレート選択</source>
        <translation>new bit-rate selection</translation>
    </message>
    <message>
        <source>書き込み消去ステータス遷移</source>
        <translation>program/erase transition</translation>
    </message>
    <message>
        <source>ユーザブート領域書き込み選択</source>
        <translation>user-boot-area programming selection</translation>
    </message>
    <message>
        <source>ユーザ領域書き込み選択</source>
        <translation>user-area programming selection</translation>
    </message>
    <message>
        <source>消去選択</source>
        <translation>erasure selection</translation>
    </message>
    <message>
        <source>ユーザブート領域サムチェック</source>
        <translation>user-boot-area sum check</translation>
    </message>
    <message>
        <source>ユーザ領域サムチェック</source>
        <translation>user-area sum check</translation>
    </message>
    <message>
        <source>ユーザ領域ブランクチェック</source>
        <translation>user-area blank check</translation>
    </message>
    <message>
        <source>ブートプログラムステータス問い合わせ</source>
        <translation>boot-program status inquiry</translation>
    </message>
    <message>
        <source>256バイト書き込み</source>
        <translation>program 256 bytes</translation>
    </message>
    <message>
        <source>メモリリード</source>
        <translation>memory read</translation>
    </message>
    <message>
        <source>ブロック消去</source>
        <translation>block erasure</translation>
    </message>
    <message>
        <source>アドレス指定ブロック消去</source>
        <translation>block erasure by address</translation>
    </message>
    <message>
        <source>ID コードチェック</source>
        <translation>ID code check</translation>
    </message>
    <message>
        <source>データ領域サムチェック</source>
        <translation>data-area sum check</translation>
    </message>
    <message>
        <source>%1 (0x%2)</source>
        <translation>%1 (0x%2)</translation>
    </message>
    <message>
        <source>コマンド 0x%1</source>
        <translation>command 0x%1</translation>
    </message>
    <message>
        <source>%1 の応答が %2 ms 以内にありません</source>
        <translation>no reply to %1 within %2 ms</translation>
    </message>
    <message>
        <source>%1 にエラー 0x%2 (%3) が返りました</source>
        <translation>%1 answered error 0x%2 (%3)</translation>
    </message>
    <message>
        <source>%1 に 0x%2 が返りました (期待値 0x%3)</source>
        <translation>%1 answered 0x%2, expected 0x%3</translation>
    </message>
    <message>
        <source>ポートがありません: %1 に当たるデバイスがありません (%2 が未設定)</source>
        <translation>the port does not exist: no device stands for %1 (%2 is not set)</translation>
    </message>
    <message>
        <source>ポートがありません: リンク %1 がありません</source>
        <translation>the port does not exist: there is no link %1</translation>
    </message>
    <message>
        <source>%1 にステータス 0x%2 が返りました (受け付けられません)</source>
        <translation>%1 answered status 0x%2 (not accepted)</translation>
    </message>
    <message>
        <source>プログラムモードのコードが拒否されました (ステータス 0x%1)</source>
        <translation>the program-mode code was refused (status 0x%1)</translation>
    </message>
    <message>
        <source>%1 の応答が別のワード範囲のものです</source>
        <translation>%1 answered for another range of words</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>ポートが閉じています</source>
        <translation>the port is closed</translation>
    </message>
    <message>
        <source>%2 の %1 の応答が %3 バイトです (期待値 %4)</source>
        <translation>%1 of %2 answered %3 bytes, expected %4</translation>
    </message>
    <message>
        <source>%1 の応答のデータが %2 バイトです (期待値 4)</source>
        <translation>%1 answered %2 data bytes, expected 4</translation>
    </message>
    <message>
        <source>消去後のユーザ領域がブランクではありません</source>
        <translation>the user area is not blank after the erase</translation>
    </message>
    <message>
        <source>保護された先頭部のサムが不明です: ユーザ領域のサムを確認できません</source>
        <translation>the sum of the protected top is unknown: the user-area sum cannot be checked</translation>
    </message>
    <message>
        <source>モジュールのユーザ領域サムは 0x%1、イメージからは 0x%2 です</source>
        <translation>the module&apos;s user-area sum is 0x%1, the image gives 0x%2</translation>
    </message>
    <message>
        <source>%1 のページの読み出しが %2 バイト異なります。最初は %3: モジュール 0x%4、イメージ 0x%5</source>
        <translation>the page at %1 reads back with %2 bytes different, the first at %3: module 0x%4, image 0x%5</translation>
    </message>
    <message>
        <source>モジュールのROMバージョンは %1、書き込んだイメージは %2 です</source>
        <translation>the module reports ROM version %1, the image written holds %2</translation>
    </message>
    <message>
        <source>予期しないエラー: %1</source>
        <translation>unexpected error: %1</translation>
    </message>
    <message>
        <source>ステップ %1 が失敗しました</source>
        <translation>step %1 failed</translation>
    </message>
    <message>
        <source>R/Wは %1 bit/s を受け付けましたが、回線がその速度を通しません (%2)。電源の入れ直しでしか戻りません: R/Wの電源を入れ直し、%3 bit/s に固定して書き込んでください</source>
        <translation>the module took %1 bit/s but the link does not carry it (%2); only a power cycle brings it back: power-cycle the R/W and update at a fixed %3 bit/s</translation>
    </message>
    <message>
        <source>R/Wは %1 bit/s を受け付けましたが、回線がその速度を通しません (%2)。電源の入れ直しでしか戻りません: R/Wの電源を入れ直し、より低いビットレートに固定して書き込んでください</source>
        <translation>the module took %1 bit/s but the link does not carry it (%2); only a power cycle brings it back: power-cycle the R/W and update at a lower fixed bit rate</translation>
    </message>
    <message>
        <source>%1 のページが消去計画の消去するブロックの外にあります</source>
        <translation>the page at %1 lies outside the blocks the erase plan clears</translation>
    </message>
    <message>
        <source>このCPUにはROM範囲 %1-%2 の消去計画がありません</source>
        <translation>no erase plan for the ROM range %1-%2 on this CPU</translation>
    </message>
    <message>
        <source>モジュールのチェックサムは 0x%1、イメージは 0x%2 です</source>
        <translation>the module&apos;s checksum is 0x%1, the image&apos;s 0x%2</translation>
    </message>
    <message>
        <source>%1 により安全な位置で止めました</source>
        <translation>stopped by %1 at a safe point</translation>
    </message>
    <message>
        <source>%1 が NG を返し、それ以上は分かりません</source>
        <translation>%1 answered NG and said no more</translation>
    </message>
    <message>
        <source>R/Wが応答しませんでした。最後の失敗: %1</source>
        <translation>no R/W answered; last: %1</translation>
    </message>
    <message>
        <source>R/Wが応答しませんでした</source>
        <translation>no R/W answered</translation>
    </message>
    <message>
        <source>モジュールは機種名 &quot;%1&quot; を返します</source>
        <translation>the module answers with the model name &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ユーザブート領域ブランクチェック</source>
        <translation>user-boot-area blank check</translation>
    </message>
    <message>
        <source>メモリリード (別コード)</source>
        <translation>memory read (alternate code)</translation>
    </message>
    <message>
        <source>リードロックビットステータス</source>
        <translation>read lock-bit status</translation>
    </message>
    <message>
        <source>ロックビット無効</source>
        <translation>lock-bit disable</translation>
    </message>
    <message>
        <source>ロックビットプログラム</source>
        <translation>lock-bit program</translation>
    </message>
    <message>
        <source>ロックビット有効</source>
        <translation>lock-bit enable</translation>
    </message>
    <message>
        <source>チェックサム要求</source>
        <translation>checksum request</translation>
    </message>
    <message>
        <source>リスタート</source>
        <translation>restart</translation>
    </message>
    <message>
        <source>%1 はチェックサムエラーで応答されました (破損して届き、何も行われていません)。もう一度送ります</source>
        <translation>%1 was answered with the checksum error (it arrived damaged and nothing was done); sending it again</translation>
    </message>
    <message>
        <source>%1 の応答が破損したか届きません (%2)。もう一度問い合わせます</source>
        <translation>the reply to %1 was damaged or missing (%2); asking again</translation>
    </message>
    <message>
        <source>%1 の応答が破損したか届きません (%2)。もう一度消去します</source>
        <translation>the acknowledgement of %1 was damaged or missing (%2); erasing the block again</translation>
    </message>
    <message>
        <source>%1 の応答が破損しています</source>
        <translation>the reply to %1 is damaged</translation>
    </message>
    <message>
        <source>%1 の応答が破損しています。もう一度問い合わせます</source>
        <translation>the reply to %1 is damaged; asking again</translation>
    </message>
    <message>
        <source>%1 の応答が破損したか届きません。書き込まれた内容を読み出して確かめます</source>
        <translation>the reply to %1 was damaged or missing; reading back what was written</translation>
    </message>
    <message>
        <source>%1 の後、EEPROMから書き込んだ内容が読み出せません</source>
        <translation>after %1 the EEPROM does not read back what was written</translation>
    </message>
    <message>
        <source>%1 のページの応答が破損したか届きません (%2)。読み出して確かめます</source>
        <translation>the acknowledgement of the page at %1 was damaged or missing (%2); reading the page back</translation>
    </message>
    <message>
        <source>ベリファイが一致しません (%1)。ページを読み出し、異なるページを書き直します</source>
        <translation>the verify does not match (%1); reading the pages back and writing again those that differ</translation>
    </message>
    <message>
        <source>%1 の応答が最初の応答と違います</source>
        <translation>the reply to %1 differs from its first reply</translation>
    </message>
    <message>
        <source>回線確認で %1 bit/s の応答が損なわれました (%2)。何も消去していません: R/Wの電源を入れ直し、%3 bit/s に固定して書き込んでください</source>
        <translation>the link proof at %1 bit/s met a damaged reply (%2); nothing was erased: power-cycle the R/W and update at a fixed %3 bit/s</translation>
    </message>
    <message>
        <source>回線確認で %1 bit/s の応答が損なわれました (%2)。何も消去していません: R/Wの電源を入れ直し、より低いビットレートに固定して書き込んでください</source>
        <translation>the link proof at %1 bit/s met a damaged reply (%2); nothing was erased: power-cycle the R/W and update at a lower fixed bit rate</translation>
    </message>
</context>
<context>
    <name>PortAccessHint</name>
    <message>
        <source>このポートを使う権限がありません。</source>
        <translation>You do not have permission to use this port.</translation>
    </message>
    <message>
        <source>このポートを使う権限がありません。通常はデバイスの所有グループ「%1」への所属が必要です（例: sudo usermod -aG %1 $USER の後、ログインし直す）。</source>
        <translation>You do not have permission to use this port. Usually you must be a member of the device&apos;s group &apos;%1&apos; (for example: sudo usermod -aG %1 $USER, then log in again).</translation>
    </message>
    <message>
        <source>COM ポートを開けるのは同時に 1 つのプログラムだけです。「アクセスが拒否されました」のときは、他のプログラム (通信ソフトなど) がこのポートを開いています。</source>
        <translation>Only one program at a time can open a COM port. When the system says &quot;Access is denied&quot;, another program (a terminal program, for example) has this port open.</translation>
    </message>
    <message>
        <source>このポートを使う権限がありません（%1）。グループへの所属では使えるようになりません。管理者に相談してください。</source>
        <translation>You do not have permission to use this port (%1). Joining a group would not give it; ask the administrator.</translation>
    </message>
</context>
<context>
    <name>TFlashWrRXCont</name>
    <message>
        <source>データが、範囲外です！！</source>
        <translation>Data out of range!</translation>
    </message>
    <message>
        <source>プログラムデータ読み込み終了[%1Bytes]</source>
        <translation>Program data loaded [%1 bytes]</translation>
    </message>
    <message>
        <source>ＲＯＭのバージョン情報</source>
        <translation>ROM version information</translation>
    </message>
    <message>
        <source>機種名（ModelName）の取得</source>
        <translation>Model name (ModelName) request</translation>
    </message>
    <message>
        <source>対応外のR/Wモジュールです。お使いのRW対応のツールをお使いください。</source>
        <translation>This R/W module is not supported. Use the tool made for your R/W.</translation>
    </message>
    <message>
        <source>R/Wモジュールが見つかりませんでした。</source>
        <translation>No R/W module was found.</translation>
    </message>
    <message>
        <source>R/Wの接続を確認してください。</source>
        <translation>Check the R/W&apos;s connection.</translation>
    </message>
    <message>
        <source>しばらくお待ちください</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>シリアルポートのオープン</source>
        <translation>Open Serial Port</translation>
    </message>
    <message>
        <source>再書き込みモードで、ファームのアップデートを実行します。</source>
        <translation>The firmware will be updated in re-write mode.</translation>
    </message>
    <message>
        <source>%1がオープン出来ません!!</source>
        <translation>Could not open %1!</translation>
    </message>
    <message>
        <source>NG: 新ビットレート選択</source>
        <translation>NG: New bit rate selection</translation>
    </message>
    <message>
        <source>NG: ビットレート合わせ込み</source>
        <translation>NG: Bit rate matching</translation>
    </message>
    <message>
        <source>NG: デバイス選択</source>
        <translation>NG: Device selection</translation>
    </message>
    <message>
        <source>NG: クロックモード選択</source>
        <translation>NG: Clock mode selection</translation>
    </message>
    <message>
        <source>逓倍比１ :%1</source>
        <translation>Ratio 1 :%1</translation>
    </message>
    <message>
        <source>逓倍比２ :%1</source>
        <translation>Ratio 2 :%1</translation>
    </message>
    <message>
        <source>NG: ID コードチェック</source>
        <translation>NG: ID code check</translation>
    </message>
    <message>
        <source>NG: 消去選択</source>
        <translation>NG: Erase selection</translation>
    </message>
    <message>
        <source>%1Erase 失敗</source>
        <translation>Block %1 erase failed</translation>
    </message>
    <message>
        <source>%1Erase 失敗 : 0x%2</source>
        <translation>Block %1 erase failed : 0x%2</translation>
    </message>
    <message>
        <source>%1Erase 成功</source>
        <translation>Block %1 erased</translation>
    </message>
    <message>
        <source>OK: 消去</source>
        <translation>OK: Erase</translation>
    </message>
    <message>
        <source>NG: 消去</source>
        <translation>NG: Erase</translation>
    </message>
    <message>
        <source>NG: ユーザ領域書き込み選択</source>
        <translation>NG: User area programming selection</translation>
    </message>
    <message>
        <source>Write 失敗</source>
        <translation>Write failed</translation>
    </message>
    <message>
        <source>ビットレート: %1 bit/s</source>
        <translation>Bit rate: %1 bit/s</translation>
    </message>
    <message>
        <source>ビットレート %1 bit/s は受け付けられませんでした。次の %2 bit/s を試します。</source>
        <translation>The bit rate %1 bit/s was refused. Trying %2 bit/s next.</translation>
    </message>
    <message>
        <source>R/Wは %1 bit/s を受け付けましたが、その速度で応答しません。R/Wの電源を入れ直し、ビットレートを %2 bit/s に固定して書き込んでください。</source>
        <translation>The R/W took %1 bit/s but does not answer at that speed. Turn the R/W&apos;s power off and on, then update with the bit rate fixed at %2 bit/s.</translation>
    </message>
    <message>
        <source>R/Wは %1 bit/s を受け付けましたが、その速度で応答しません。R/Wの電源を入れ直し、より低いビットレートに固定して書き込んでください。</source>
        <translation>The R/W took %1 bit/s but does not answer at that speed. Turn the R/W&apos;s power off and on, then update with a lower fixed bit rate.</translation>
    </message>
    <message>
        <source>リードバック不一致: %1</source>
        <translation>Read-back mismatch: %1</translation>
    </message>
    <message>
        <source>ＲＯＭデータにバージョン情報がないため、ＲＯＭバージョンは照合しません</source>
        <translation>The ROM data holds no version block: the ROM version is not compared</translation>
    </message>
    <message>
        <source>%1がオープン出来ません!!

  ポート及びパラメータ設定を再確認してください。</source>
        <translation>Could not open %1!

  Check the port and its settings.</translation>
    </message>
    <message>
        <source>再書き込みモードで、%1 のファームのアップデートを実行します。</source>
        <translation>The firmware on %1 will be updated in re-write mode.</translation>
    </message>
    <message>
        <source>再試行 (%1): %2</source>
        <translation>Retry (%1): %2</translation>
    </message>
    <message>
        <source>ブロック 0x%1-0x%2 を消去して書き直します</source>
        <translation>Erasing block 0x%1-0x%2 and writing it again</translation>
    </message>
    <message>
        <source>%1 のページは書き込まれていました</source>
        <translation>The page at %1 was written</translation>
    </message>
    <message>
        <source>%1 のページは空のままです: もう一度書き込みます</source>
        <translation>The page at %1 is still blank: writing it again</translation>
    </message>
    <message>
        <source>%1 のページは書き込みが途中です</source>
        <translation>The page at %1 is partly written</translation>
    </message>
    <message>
        <source>ベリファイ不一致のページ: %1</source>
        <translation>Page that does not verify: %1</translation>
    </message>
    <message>
        <source>回線確認: %1 bit/s の応答が損なわれました (%2)。何も消去していません。R/Wの電源を入れ直し、ビットレートを %3 bit/s に固定して書き込んでください。</source>
        <translation>Link proof: a reply at %1 bit/s was damaged (%2). Nothing was erased. Turn the R/W&apos;s power off and on, then update with the bit rate fixed at %3 bit/s.</translation>
    </message>
    <message>
        <source>回線確認: %1 bit/s の応答が損なわれました (%2)。何も消去していません。R/Wの電源を入れ直し、より低いビットレートに固定して書き込んでください。</source>
        <translation>Link proof: a reply at %1 bit/s was damaged (%2). Nothing was erased. Turn the R/W&apos;s power off and on, then update with a lower fixed bit rate.</translation>
    </message>
</context>
<context>
    <name>UpdateRun</name>
    <message>
        <source>ソフトを終了し、R/Wの電源を入れ直してください。</source>
        <translation>Quit the program and turn the R/W off and on again.</translation>
    </message>
    <message>
        <source>原因: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>原因 (%1): %2</source>
        <translation>Reason (%1): %2</translation>
    </message>
    <message>
        <source>再度ソフトを起動し、もう一度書き込みを行ってください。</source>
        <translation>Start the program again and run the update once more.</translation>
    </message>
    <message>
        <source>R/Wの接続、設定を確認してください。</source>
        <translation>Check the R/W&apos;s connection and settings.</translation>
    </message>
    <message>
        <source>書き込み中は、電源を切らないでください</source>
        <translation>Do not turn off the power while writing</translation>
    </message>
    <message>
        <source>書き込み開始...</source>
        <translation>Starting to write...</translation>
    </message>
    <message>
        <source>書込設定中...</source>
        <translation>Setting up...</translation>
    </message>
    <message>
        <source>書込設定   </source>
        <translation>Boot setup </translation>
    </message>
    <message>
        <source>ID照合中...</source>
        <translation>Checking the ID...</translation>
    </message>
    <message>
        <source>ID照合</source>
        <translation>ID check</translation>
    </message>
    <message>
        <source>ID照合     </source>
        <translation>ID check   </translation>
    </message>
    <message>
        <source>イレース中...</source>
        <translation>Erasing...</translation>
    </message>
    <message>
        <source>イレース</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>イレース   </source>
        <translation>Erase      </translation>
    </message>
    <message>
        <source>ライト中...</source>
        <translation>Writing...</translation>
    </message>
    <message>
        <source>ライト</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>ライト     </source>
        <translation>Write      </translation>
    </message>
    <message>
        <source>ベリファイ中...</source>
        <translation>Verifying...</translation>
    </message>
    <message>
        <source>ベリファイ</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>ベリファイ : OK</source>
        <translation>Verify     : OK</translation>
    </message>
    <message>
        <source>アップデートが正常に終了しました。</source>
        <translation>Update completed successfully.</translation>
    </message>
    <message>
        <source>アップデートが正常に終了しました</source>
        <translation>Update completed successfully</translation>
    </message>
    <message>
        <source>アップデートに失敗しました。</source>
        <translation>Update failed.</translation>
    </message>
    <message>
        <source>アップデートに失敗しました</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>ファームウェアは最新です (CRC 0x%1)。イレースと書き込みを省略します。</source>
        <translation>Already up to date (CRC 0x%1): nothing erased or written.</translation>
    </message>
    <message>
        <source>ＲＯＭデータ: CRC 0x%1  SHA-256 %2</source>
        <translation>ROM data: CRC 0x%1  SHA-256 %2</translation>
    </message>
    <message>
        <source>CRC は一致しましたが、ＲＯＭの内容が一致しません。書き込みを行います。</source>
        <translation>The CRC matches but the ROM content does not: updating.</translation>
    </message>
    <message>
        <source>消去後に空き状態を確認できなかったため、ユーザ領域のサムは照合しません</source>
        <translation>The user area did not read blank after the erase: the user-area sum is not compared</translation>
    </message>
    <message>
        <source>再度ソフトを起動し、［再書込み設定...］の「再書き込みを行う」にチェックを入れてもう一度書き込みを行ってください。</source>
        <translation>Start the program again, tick &quot;Re-write&quot; under [Re-write...] and run the update once more.</translation>
    </message>
    <message>
        <source>ポートは他のプログラム（別に起動したこのソフトを含む）が使用中です。そのプログラムを終了するか、別のポートを選んでください。</source>
        <translation>Another program (another instance of this program included) holds the port. Close that program or choose another port.</translation>
    </message>
    <message>
        <source>通信エラーのため %1 回再試行しました (%2)。ケーブルと接続を確認してください。</source>
        <translation>Retried %1 times after communication errors (%2). Check the cable and the connection.</translation>
    </message>
    <message>
        <source>回線確認: %1 bit/s で問い合わせ %2 回、応答 %3 バイト: OK</source>
        <translation>Link proof: %2 inquiries at %1 bit/s, %3 reply bytes: OK</translation>
    </message>
    <message>
        <source>回線確認: %1 bit/s の応答が損なわれました (%2)。R/Wを再起動し、%3 bit/s から始め直します。</source>
        <translation>Link proof: a reply at %1 bit/s was damaged (%2). Restarting the R/W to begin again from %3 bit/s.</translation>
    </message>
</context>
</TS>
