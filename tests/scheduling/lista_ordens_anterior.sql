-- The order list as it was computed row by row (package functions and sub-queries per row):
-- the reference the set-based statement is compared with.
/*PRG# 7173*/
select x.*, cast(x.tabela_mae as text) || '-' || x.id_tabela_pcp as chave_item,
       cast(row_number() over (partition by x.data_programacao order by x.tabela_mae desc, x.prioridade, x.id_tabela_pcp) - 1 as integer) as campo_resource
  from (
select cast(:TIPO as text) as tipo, t.id_tabela_pcp, t.codigo_empresa, t.id_ordem_venda,
       ov.descricao as descricao_ordem_venda, cast(t.situacao as text) as situacao,
       case t.situacao when 'A' then 'Ativa' when 'C' then 'Concluída' when 'P' then 'Pausa'
            when 'W' then 'Ag.Aprovação' when 'X' then 'Cancelada' end as descricao_situacao,
       to_char(t.data_abertura, 'DD/MM/YYYY HH24:MI:SS') as data_abertura,
       to_char(t.data_encerramento, 'DD/MM/YYYY HH24:MI:SS') as data_encerramento,
       t.data_encerramento as dt_enc_exibicao, t.prioridade, cast(t.origem as text) as origem,
       case t.origem when 'P' then 'Produção' when 'M' then 'Miúdos' when 'T' then 'Tendal'
            when 'E' then 'Embutidos' end as descricao_origem,
       t.descricao, cast(t.operacao as text) as operacao, t.justificativa_reprocesso,
       t.finaliza_ordem_automatico, t.data_programacao, t.id_familia, f.codigo_familia,
       f.descricao as descricao_familia, f.peso_medio, f.rendimento_total, t.quantidade,
       t.quantidade * f.peso_medio as peso_total,
       t.quantidade * f.peso_medio * f.rendimento_total / 100 as peso_liquido,
       coalesce((select max(nb.processado) from tavro_pcp.item_tabela_pcp i
                   join tavro_pcp.necessidade_bruta nb on nb.id_item_tabela_pcp = i.id_item_tabela_pcp
                  where i.id_tabela_pcp = t.id_tabela_pcp), 0) as processado,
       'OP: ' || t.id_tabela_pcp || chr(10) || 'Processo: ' || coalesce(case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end, '') || chr(10) || chr(10)
         || coalesce(substr(t.descricao, 1, 60), '') as numero_descricao_op,
       t.id_linha_producao, l.descricao as descricao_linha, cast(l.tipo_processo as text) as tipo_processo,
       case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end as desc_tipo_processo,
       l.codigo_empresa as codigo_empresa_linha, l.pesagem, l.gera_requisicao_automatica,
       l.codigo_almoxarifado_insumo, l.codigo_objeto_custo, cast(l.forma_entrada_padrao as text) as forma_entrada_padrao,
       l.data_producao_igual_program, cast(l.valida_data_encerramento_op as text) as valida_data_encerramento_op,
       l.dias_limite_data_abate, l.obriga_ordem_recebimento_op,
       t.data_fechamento, t.usuario_fechamento, t.data_finalizacao_consumo,
       coalesce(t.lote_abate_etiqueta, 0) as lote_abate_etiqueta,
       substr(s.estado, 1, 30) as d_situacao_tabela_pcp, substr(s.historico, 1, 1) as situacao_historico,
       case when s.estado = 'Iniciada' and coalesce(s.historico, ' ') not in ('A', 'E')
            then 'Programada' else s.estado end as situacao_tabela_pcp,
       ' ' as processo, 0 as selecionado, cast(0 as numeric) as turno1, cast(0 as numeric) as turno2,
       cast(0 as numeric) as turno3, cast(0 as numeric) as turno4, 0 as situacao_encerrado,
       0 as situacao_fechamento, 0 as situacao_insumos, 0 as possui_inusmos, ' ' as desc_possui_insumos,
       cast(0 as numeric) as ativa_entrada, cast(0 as numeric) as ativa_saida,
       e.codigo_entidade as codigo_entidade_terc, e.nome as nome_fantasia, t.id_entidade_terceira,
       coalesce(t.liberado, 0) as liberado, t.data_liberado, t.usuario_liberado,
       t.id_recepcao_produto, ef.nome as nome_fornecedor, rp.certificado_sanitario,
       t.id_tabela_pcp_mae, coalesce(t.producao_conjunta, 0) as producao_conjunta, 0 as tabela_mae,
       case when :TIPO = 'P' then t.data_programacao end as campo_order1, t.prioridade as campo_order2
  from tavro_pcp.tabela_pcp t
  left join tavro_ven.ordem_venda ov on ov.id_ordem_venda = t.id_ordem_venda
  left join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao
  left join tavro_pcp.familia f on f.id_familia = t.id_familia
  left join tavro_ven.recepcao_produto rp on rp.id_recepcao_produto = t.id_recepcao_produto
  left join tavro_ven.entidade ef on ef.id_entidade = rp.id_entidade
 cross join lateral (select pg_temp.situacao_tabela_pcp_anterior(t.id_tabela_pcp) as estado,
                            pg_temp.situacao_historico_anterior(t.id_tabela_pcp) as historico) s
  left join tavro_ven.entidade e on e.id_entidade = t.id_entidade_terceira
 where coalesce(t.origem, ' ') <> 'I' and (cast(:ID_LINHA_PRODUCAO as numeric) = 0 or coalesce(t.id_linha_producao, 0) = cast(:ID_LINHA_PRODUCAO as numeric))
   and ((:TIPO = 'G' and t.situacao = :SITUACAO and t.data_programacao is null)
     or (:TIPO = 'P' and t.data_programacao >= cast((case when (cast(:DATA_BASE as timestamp))::date = (date_trunc('month', cast(:DATA_BASE as timestamp)) + interval '1 month - 1 day')::date then (date_trunc('month', cast(:DATA_BASE as timestamp)) + ((-1) + 1) * interval '1 month' - interval '1 day')      + ((cast(:DATA_BASE as timestamp))::timestamp - date_trunc('day', cast(:DATA_BASE as timestamp))) else (cast(:DATA_BASE as timestamp))::timestamp + (-1) * interval '1 month' end)::timestamp(0) as date) and t.data_programacao < cast((case when (cast(:DATA_BASE as timestamp))::date = (date_trunc('month', cast(:DATA_BASE as timestamp)) + interval '1 month - 1 day')::date then (date_trunc('month', cast(:DATA_BASE as timestamp)) + ((1) + 1) * interval '1 month' - interval '1 day')      + ((cast(:DATA_BASE as timestamp))::timestamp - date_trunc('day', cast(:DATA_BASE as timestamp))) else (cast(:DATA_BASE as timestamp))::timestamp + (1) * interval '1 month' end)::timestamp(0) as date) + 1))
 union all
select cast(:TIPO as text) as tipo, t.id_tabela_pcp, t.codigo_empresa, t.id_ordem_venda,
       ov.descricao as descricao_ordem_venda, cast(t.situacao as text) as situacao,
       case t.situacao when 'A' then 'Ativa' when 'C' then 'Concluída' when 'P' then 'Pausa'
            when 'W' then 'Ag.Aprovação' when 'X' then 'Cancelada' end as descricao_situacao,
       to_char(t.data_abertura, 'DD/MM/YYYY HH24:MI:SS') as data_abertura,
       to_char(t.data_encerramento, 'DD/MM/YYYY HH24:MI:SS') as data_encerramento,
       t.data_encerramento as dt_enc_exibicao, t.prioridade, cast(t.origem as text) as origem,
       case t.origem when 'P' then 'Produção' when 'M' then 'Miúdos' when 'T' then 'Tendal'
            when 'E' then 'Embutidos' end as descricao_origem,
       t.descricao, cast(t.operacao as text) as operacao, t.justificativa_reprocesso,
       t.finaliza_ordem_automatico, t.data_programacao, t.id_familia, f.codigo_familia,
       f.descricao as descricao_familia, f.peso_medio, f.rendimento_total, t.quantidade,
       t.quantidade * f.peso_medio as peso_total,
       t.quantidade * f.peso_medio * f.rendimento_total / 100 as peso_liquido,
       coalesce((select max(nb.processado) from tavro_pcp.item_tabela_pcp i
                   join tavro_pcp.necessidade_bruta nb on nb.id_item_tabela_pcp = i.id_item_tabela_pcp
                  where i.id_tabela_pcp = t.id_tabela_pcp), 0) as processado,
       'OP: ' || t.id_tabela_pcp || chr(10) || 'Processo: ' || coalesce(case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end, '') || chr(10) || chr(10)
         || coalesce(substr(t.descricao, 1, 60), '') as numero_descricao_op,
       t.id_linha_producao, l.descricao as descricao_linha, cast(l.tipo_processo as text) as tipo_processo,
       case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end as desc_tipo_processo,
       l.codigo_empresa as codigo_empresa_linha, l.pesagem, l.gera_requisicao_automatica,
       l.codigo_almoxarifado_insumo, l.codigo_objeto_custo, cast(l.forma_entrada_padrao as text) as forma_entrada_padrao,
       l.data_producao_igual_program, cast(l.valida_data_encerramento_op as text) as valida_data_encerramento_op,
       l.dias_limite_data_abate, l.obriga_ordem_recebimento_op,
       t.data_fechamento, t.usuario_fechamento, t.data_finalizacao_consumo,
       coalesce(t.lote_abate_etiqueta, 0) as lote_abate_etiqueta,
       substr(s.estado, 1, 30) as d_situacao_tabela_pcp, substr(s.historico, 1, 1) as situacao_historico,
       case when t.data_encerramento is not null and t.data_fechamento is null then 'Encerrada'
            when t.data_encerramento is not null then 'Fechada'
            when s.estado = 'Iniciada' and s.historico in ('A', 'E', 'S') then 'Ativa'
            when s.estado = 'Finalizada' and s.historico = 'P' then 'Desativada'
            else s.estado end as situacao_tabela_pcp,
       (select lpp.sequencia || ' - ' || p.descricao from tavro_pcp.item_tabela_pcp i join tavro_pcp.linha_producao_processo lpp on lpp.id_linha_producao = t.id_linha_producao and lpp.id_processo = i.id_processo join tavro_pcp.processo p on p.id_processo = i.id_processo where i.id_tabela_pcp = t.id_tabela_pcp order by i.id_item_tabela_pcp limit 1) as processo,
       0 as selecionado, coalesce(t.turno1, 0), coalesce(t.turno2, 0), coalesce(t.turno3, 0),
       coalesce(t.turno4, 0),
       case when t.data_encerramento is not null then 1 else 0 end,
       case when t.data_fechamento is not null and t.usuario_fechamento is not null then 1 else 0 end,
       case when t.data_finalizacao_consumo is not null and t.usuario_finalizacao_consumo is not null
            then 1 else 0 end,
       ins.possui, case when ins.possui = 1 then 'Possui' else '-' end,
       coalesce(t.ativa_entrada, 0), coalesce(t.ativa_saida, 0),
       null, null, t.id_entidade_terceira,
       coalesce(t.liberado, 0), t.data_liberado, t.usuario_liberado,
       t.id_recepcao_produto, ef.nome, rp.certificado_sanitario,
       t.id_tabela_pcp_mae, coalesce(t.producao_conjunta, 0), 0,
       case when :TIPO = 'P' then t.data_programacao end, t.prioridade
  from tavro_pcp.tabela_pcp t
  left join tavro_ven.ordem_venda ov on ov.id_ordem_venda = t.id_ordem_venda
  left join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao
  left join tavro_pcp.familia f on f.id_familia = t.id_familia
  left join tavro_ven.recepcao_produto rp on rp.id_recepcao_produto = t.id_recepcao_produto
  left join tavro_ven.entidade ef on ef.id_entidade = rp.id_entidade
 cross join lateral (select pg_temp.situacao_tabela_pcp_anterior(t.id_tabela_pcp) as estado,
                            pg_temp.situacao_historico_anterior(t.id_tabela_pcp) as historico) s
 cross join lateral (select case when exists (select 1 from tavro_pcp.item_tabela_pcp_insumo n
                     where n.id_tabela_pcp = t.id_tabela_pcp) then 1 else 0 end as possui) ins
 where t.origem = 'I' and (cast(:ID_LINHA_PRODUCAO as numeric) = 0 or coalesce(t.id_linha_producao, 0) = cast(:ID_LINHA_PRODUCAO as numeric))
   and ((:TIPO = 'G' and t.situacao = :SITUACAO and t.data_programacao is null)
     or (:TIPO = 'P' and t.data_programacao is not null))
   and cast(t.data_programacao as date) between cast(:DATA_INICIO as date) and cast(:DATA_FINAL as date)
 union all
select cast(:TIPO as text), m.id_tabela_pcp_mae, m.codigo_empresa, null, null, null, null, null, null,
       null, 0, null, null, m.descricao, null, null, null, m.data_programacao, m.id_familia,
       f.codigo_familia, f.descricao, f.peso_medio, f.rendimento_total, 0, 0, 0, 0,
       'OP Mãe: ' || m.id_tabela_pcp_mae || chr(10) || 'Processo: ' || coalesce(case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end, '') || chr(10) || chr(10)
         || coalesce(substr(m.descricao, 1, 60), ''),
       m.id_linha_producao, l.descricao, cast(l.tipo_processo as text), case l.tipo_processo when 'D' then 'Desossa' when 'M' then 'Miúdos' when 'T' then 'Tendal' when 'E' then 'Embutidos' when 'I' then 'Industrializado' end,
       l.codigo_empresa, l.pesagem, l.gera_requisicao_automatica, l.codigo_almoxarifado_insumo,
       l.codigo_objeto_custo, cast(l.forma_entrada_padrao as text), l.data_producao_igual_program,
       cast(l.valida_data_encerramento_op as text), l.dias_limite_data_abate, l.obriga_ordem_recebimento_op,
       null, null, null, 0, null, null, null,
       (select lpp.sequencia || ' - ' || p.descricao from tavro_pcp.tabela_pcp o
          join tavro_pcp.item_tabela_pcp i on i.id_tabela_pcp = o.id_tabela_pcp
          join tavro_pcp.linha_producao_processo lpp on lpp.id_linha_producao = o.id_linha_producao
           and lpp.id_processo = i.id_processo
          join tavro_pcp.processo p on p.id_processo = i.id_processo
         where o.id_tabela_pcp_mae = m.id_tabela_pcp_mae order by o.id_tabela_pcp, i.id_item_tabela_pcp
         limit 1),
       0, 0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, null, null, null, 0, null, null, null, null, null,
       m.id_tabela_pcp_mae, 0, 1, case when :TIPO = 'P' then m.data_programacao end, null
  from tavro_pcp.tabela_pcp_mae m
  left join tavro_pcp.linha_producao l on l.id_linha_producao = m.id_linha_producao
  left join tavro_pcp.familia f on f.id_familia = m.id_familia
 where (cast(:ID_LINHA_PRODUCAO as numeric) = 0 or coalesce(m.id_linha_producao, 0) = cast(:ID_LINHA_PRODUCAO as numeric))
   and ((l.tipo_processo = 'I' and cast(m.data_programacao as date) between cast(:DATA_INICIO as date) and cast(:DATA_FINAL as date))
     or (coalesce(l.tipo_processo, ' ') <> 'I' and m.data_programacao >= cast((case when (cast(:DATA_BASE as timestamp))::date = (date_trunc('month', cast(:DATA_BASE as timestamp)) + interval '1 month - 1 day')::date then (date_trunc('month', cast(:DATA_BASE as timestamp)) + ((-1) + 1) * interval '1 month' - interval '1 day')      + ((cast(:DATA_BASE as timestamp))::timestamp - date_trunc('day', cast(:DATA_BASE as timestamp))) else (cast(:DATA_BASE as timestamp))::timestamp + (-1) * interval '1 month' end)::timestamp(0) as date) and m.data_programacao < cast((case when (cast(:DATA_BASE as timestamp))::date = (date_trunc('month', cast(:DATA_BASE as timestamp)) + interval '1 month - 1 day')::date then (date_trunc('month', cast(:DATA_BASE as timestamp)) + ((1) + 1) * interval '1 month' - interval '1 day')      + ((cast(:DATA_BASE as timestamp))::timestamp - date_trunc('day', cast(:DATA_BASE as timestamp))) else (cast(:DATA_BASE as timestamp))::timestamp + (1) * interval '1 month' end)::timestamp(0) as date) + 1))
       ) x
 where 1 = 1
/* Clausula WHERE */
/* Clausula ORDER BY */
 order by x.campo_order1, x.tabela_mae desc, x.campo_order2
